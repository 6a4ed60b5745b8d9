# Configures a preset's build folder unless it is configured already and current. Sourced, not run:
#   configure_once PRESET
# A configure rewrites the folder's test lists, so one that runs while ctest reads them (a ./run.sh
# started as ./test.sh begins its tests) makes ctest fail. Once configured, the build configures
# again by itself where a CMakeLists.txt changed; only a change of the presets is looked for here.
configure_once() {
  local preset=$1 dir=build
  [[ $preset == default ]] || dir=build-$preset
  if [[ -f $dir/CMakeCache.txt && -f $dir/build.ninja && ! CMakePresets.json -nt $dir/build.ninja ]]; then
    return 0
  fi
  cmake --preset "$preset" >/dev/null
}
