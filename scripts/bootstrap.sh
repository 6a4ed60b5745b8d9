#!/usr/bin/env bash
# Installs the Debian packages the build, the app and the tests need. Returns at once when
# everything is already there, so every script may call it unconditionally.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-svg-dev qt6-webengine-dev libqt6opengl6-dev
  libsqlite3-dev libsimdjson-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-wqy-microhei fonts-noto-color-emoji xvfb xauth lld
)
# The sanitizer build, which is also the fuzz build, needs clang, its runtimes and the symbolizer.
if [[ "${1:-}" == "--clang" ]]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
