#pragma once

// A back-end's data folder as a test sees it from outside: what its files hold, and whether the
// back-end that runs on it still takes the staff token written there.
#include <QByteArray>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <httplib.h>
#include <map>
#include <utility>

using DataFolderFiles = std::map<QString, std::pair<QByteArray, QDateTime>>;

// Every file of the folder with its bytes and its time of change; not SQLite's shared memory,
// which every reader of the database writes to.
inline DataFolderFiles dataFolderFiles(const QString& dataDir) {
    DataFolderFiles files;
    QDirIterator it(dataDir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("-shm")))
            continue;
        QFile file(path);
        files[path] = {file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(),
                       it.fileInfo().lastModified()};
    }
    return files;
}

// The files made, changed or removed since `before`, by name; empty when none.
inline std::string changedFiles(const DataFolderFiles& before, const QString& dataDir) {
    const DataFolderFiles after = dataFolderFiles(dataDir);
    std::string changed;
    for (const auto& [path, file] : after) {
        const auto was = before.find(path);
        if (was == before.end() || was->second != file)
            changed += path.toStdString() + " ";
    }
    for (const auto& [path, file] : before) {
        if (!after.count(path))
            changed += path.toStdString() + " (gone) ";
    }
    return changed;
}

// The HTTP status of a staff step posted with the token in the folder: 200 when it is taken (the
// step itself names no order), 403 when the back-end holds another token; 0 without an answer.
inline int staffStepStatus(httplib::Client& client, const QString& dataDir) {
    QFile token(dataDir + QStringLiteral("/staff-token"));
    if (!token.open(QIODevice::ReadOnly))
        return 0;
    const auto reply =
        client.Post("/admin/advance.json", {{"X-Staff-Token", token.readAll().trimmed().toStdString()}},
                    R"({"orderId":1})", "application/json");
    return reply ? reply->status : 0;
}
