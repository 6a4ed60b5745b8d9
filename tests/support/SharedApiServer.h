#pragma once

// NetworkManager's shared instance reads its API host once per process, so the screen and state
// tests of one program all talk to one loopback server, made before that instance and kept to
// the end.
#include "support/TestServer.h"

inline TestServer& sharedApiServer() {
    static TestServer* server = [] {
        auto* made = new TestServer;
        qputenv("VL_API_BASE", made->baseUrl().toUtf8());
        return made;
    }();
    return *server;
}
