#pragma once

// The app's shared API client, chat client and image loader read their hosts once per process,
// so every test of this program talks to one loopback API server (which also serves the images)
// and one chat server, made before those clients and kept to the end.
#include "ChatServer.h"
#include "support/PictureReply.h"
#include "support/TestServer.h"

struct AppBackends {
    ChatServer chat;
    TestServer api;
};

inline AppBackends& appBackends() {
    static AppBackends* shared = [] {
        auto* made = new AppBackends;
        made->chat.listen(0);
        qputenv("VL_CHAT_HOST", QByteArray("127.0.0.1:") + QByteArray::number(made->chat.port()));
        qputenv("VL_API_BASE", made->api.baseUrl().toUtf8());
        return made;
    }();
    return *shared;
}
