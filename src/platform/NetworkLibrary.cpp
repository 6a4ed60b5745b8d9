#include "platform/NetworkLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <mutex>

namespace {

struct EngineLibrary {
    std::mutex mutex;
    QString path;
    bool tried = false;
    NetworkEngine* engine = nullptr;
    QString error;
};

EngineLibrary& engineLibrary() {
    static EngineLibrary library;
    return library;
}

QStringList candidatePaths(const QString& chosen) {
    if (!chosen.isEmpty())
        return {chosen};
    const QString name = QStringLiteral(YL_NETWORK_FILE);
    // Next to the executable first, so that an installed app finds its own; then where the build put
    // it, for the build's own test and benchmark programs.
    QStringList paths;
    if (QCoreApplication::instance())
        paths.append(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    const QString built = QDir(QStringLiteral(YL_NETWORK_DIR)).filePath(name);
    if (!paths.contains(built))
        paths.append(built);
    return paths;
}

} // namespace

NetworkEngine* networkEngine(QString* error) {
    EngineLibrary& library = engineLibrary();
    std::lock_guard lock(library.mutex);
    if (!library.tried) {
        library.tried = true;
        QStringList errors;
        for (const QString& path : candidatePaths(library.path)) {
            if (!QFile::exists(path)) {
                errors.append(QStringLiteral("%1 is missing").arg(path));
                continue;
            }
            // Never unloaded: sockets and replies made from it may live to the end.
            QLibrary file(path);
            if (const auto get = reinterpret_cast<GetNetworkEngine>(file.resolve(kNetworkEngine))) {
                library.engine = get();
                break;
            }
            errors.append(file.errorString());
        }
        if (!library.engine) {
            library.error = QStringLiteral("The network library is not available: %1")
                                .arg(errors.join(QStringLiteral("; ")));
            qWarning("%s", qPrintable(library.error));
        }
    }
    if (error)
        *error = library.error;
    return library.engine;
}

void setNetworkLibrary(const QString& path) {
    EngineLibrary& library = engineLibrary();
    std::lock_guard lock(library.mutex);
    if (library.path == path)
        return;
    // What was made from an engine opened before keeps working: its library is never unloaded.
    library.tried = false;
    library.engine = nullptr;
    library.path = path;
    library.error.clear();
}
