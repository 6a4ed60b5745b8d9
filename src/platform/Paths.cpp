/*
 * Gives the app's folders under one root, which defaults to the platform's app-data location and
 * can be replaced. Each folder getter builds its path from the root and passes it through
 * ensureOwnerOnly, which creates the folder and sets owner-only permissions, remembering it in a
 * set guarded by the same mutex as the root.
 */
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStandardPaths>

namespace {

QMutex g_mutex;
QString g_root;
// Every settings and cache read asks for its folder; make each folder once, not on every call.
QSet<QString> g_ensured;

QString ensureOwnerOnly(const QString& path) {
    QMutexLocker lock(&g_mutex);
    // A remembered folder is made again if it has since been deleted, and its permissions are set
    // again with it.
    if (!g_ensured.contains(path) || !QFileInfo::exists(path)) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        g_ensured.insert(path);
    }
    return path;
}

} // namespace

namespace Paths {

QString root() {
    QMutexLocker lock(&g_mutex);
    // Filled lazily, so a root set before the first call wins; an empty root set later is replaced
    // by the default again.
    if (g_root.isEmpty())
        g_root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return g_root;
}

void setRoot(const QString& newRoot) {
    QMutexLocker lock(&g_mutex);
    g_root = newRoot;
}

QString caches() {
    return ensureOwnerOnly(root() + QStringLiteral("/Library/Caches"));
}

QString documents() {
    return ensureOwnerOnly(root() + QStringLiteral("/Documents"));
}

QString preferences() {
    return ensureOwnerOnly(root() + QStringLiteral("/Library/Preferences"));
}

bool makeOwnerOnlyFile(const QString& path) {
    if (!QFile::exists(path)) {
        QFile file(path);
        // A missing file is created empty by opening it for writing; an existing one is left as it
        // is, not truncated.
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return QFile::setPermissions(path, kOwnerOnlyFile);
}

} // namespace Paths
