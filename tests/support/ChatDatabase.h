#pragma once

// The chat database as a new start of the app finds it.
#include "chat/IMDBHelper.h"
#include "platform/Paths.h"

#include <QTemporaryDir>

// The app starts again: the chat database is opened anew, on the same file.
inline void reopenTheChatDatabase() {
    const QString root = Paths::root();
    QTemporaryDir elsewhere;
    Paths::setRoot(elsewhere.path());
    IMDBHelper::getDatabaseQueue();
    Paths::setRoot(root);
}
