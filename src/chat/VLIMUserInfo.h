#pragma once

#include "platform/chat/ChatUserInfo.h"

#include <memory>

// A chat user as the chat demo server describes one: the profile and the account's e-mail and friend
// state ("1" an accepted friend).
struct VLIMUserInfo : ChatUserInfo {
    using ChatUserInfo::ChatUserInfo;

    QString quanPin;
    QString email;
    QString status;
};

using VLIMUserInfoPtr = std::shared_ptr<VLIMUserInfo>;
