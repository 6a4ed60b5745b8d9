#pragma once

#include "platform/chat/ChatUserInfo.h"

#include <functional>

// Answers the chat client's questions for profiles it lacks. May answer at once, on the asking thread.
class ChatUserInfoDataSource {
public:
    virtual ~ChatUserInfoDataSource() = default;
    virtual void getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion) = 0;
};
