#pragma once

// The API client's shared instance reads its host once per process, so every screen test of this
// program talks to one loopback server, made before the client and kept to the end.
#include "support/TestServer.h"

#include <QByteArray>

inline TestServer& apiServer() {
    static TestServer* server = [] {
        auto* made = new TestServer;
        qputenv("VL_API_BASE", made->baseUrl().toUtf8());
        return made;
    }();
    return *server;
}
