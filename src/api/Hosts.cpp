/*
 * Each getter returns its VL_* environment variable when that variable is set and not empty, and
 * otherwise the compiled-in YL_* value. The environment is read again on every call.
 */
#include "api/Hosts.h"

#include <QtGlobal>

namespace {

// A variable set to the empty string counts as unset, so it cannot blank a base.
QString overridden(const char* variable, const char* compiledIn) {
    if (!qEnvironmentVariableIsEmpty(variable))
        return qEnvironmentVariable(variable);
    return QString::fromUtf8(compiledIn);
}

} // namespace

QString Hosts::apiBase() {
    return overridden("VL_API_BASE", YL_API_BASE);
}

QString Hosts::imageBase() {
    return overridden("VL_IMAGE_BASE", YL_IMAGE_BASE);
}

QString Hosts::webBase() {
    return overridden("VL_WEB_BASE", YL_WEB_BASE);
}

QString Hosts::chatHost() {
    return overridden("VL_CHAT_HOST", YL_CHAT_HOST);
}
