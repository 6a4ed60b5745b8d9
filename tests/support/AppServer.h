#pragma once

// The server behind NetworkManager::sharedInstance() in a test executable. The shared client reads
// its API base once, when it is made, so every test of the executable talks to this one server;
// each test sets the replies it relies on and clears the request log in its set-up.
#include "api/NetworkManager.h"
#include "support/TestServer.h"

inline TestServer& appServer() {
    static TestServer* server = [] {
        auto* made = new TestServer;
        qputenv("VL_API_BASE", made->baseUrl().toUtf8());
        return made;
    }();
    // Fails loudly if something made the shared client before the base was set.
    NetworkManager::sharedInstance();
    return *server;
}
