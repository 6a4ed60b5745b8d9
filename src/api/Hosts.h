#pragma once

#include <QString>

// Where the app finds its servers. Each base is compiled in (CMake cache variables that default to
// the local sample back-end); the VL_* environment variables override them for tests and local
// runs. A base keeps its own scheme, so a deployment names https itself.
class Hosts {
public:
    // "VL_API_BASE": scheme, host and port that every endpoint path is appended to.
    static QString apiBase();
    // "VL_IMAGE_BASE": the image prefix the API client starts with, before a reply names one.
    static QString imageBase();
    // "VL_WEB_BASE": the host of the agreement and about pages.
    static QString webBase();
    // "VL_CHAT_HOST": host and port of the chat service.
    static QString chatHost();
};
