#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

// The permission bits of a file or folder; 07777 (no mode a test expects) when it does not exist.
inline mode_t fileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 07777;
}
