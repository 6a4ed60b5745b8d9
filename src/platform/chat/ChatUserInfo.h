#pragma once

#include <QString>
#include <memory>

// A chat user's profile as the chat service shows it.
struct ChatUserInfo {
    ChatUserInfo() = default;
    ChatUserInfo(QString userId, QString name, QString portraitUri)
        : userId(std::move(userId)), name(std::move(name)), portraitUri(std::move(portraitUri)) {}

    QString userId;
    QString name;
    // The full URL of the picture.
    QString portraitUri;
};

using ChatUserInfoPtr = std::shared_ptr<ChatUserInfo>;
