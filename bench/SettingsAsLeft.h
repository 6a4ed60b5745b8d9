#pragma once

// The settings as a program of the app left them on disk. This process holds its own copy of the
// settings and writes it whole; it never takes in another process's writes, so it reads the file
// again by leaving the root for a moment and coming back to it.
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

inline void readSettingsAsLeft() {
    const QString root = Paths::root();
    QTemporaryDir elsewhere;
    Paths::setRoot(elsewhere.path());
    UserDefaults::standardUserDefaults().hasKey(QString());
    Paths::setRoot(root);
    UserDefaults::standardUserDefaults().hasKey(QString());
}
