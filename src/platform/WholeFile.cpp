#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As Qt's atomic writer finds it: a link is followed to the file it names, even one that is not there yet.
// Links that go round in a circle are replaced as a file would be.
QString resolvedTarget(const QString& path) {
    QFileInfo file(path);
    int depth = 40;
    while (file.isSymLink() && --depth > 0)
        file.setFile(file.symLinkTarget());
    return depth > 0 ? file.filePath() : path;
}

// Qt keeps each class's read, write and execute bits in a hexadecimal digit of its own, in the
// order of a Unix mode; on Unix the "user" is the owner.
mode_t modeOf(QFileDevice::Permissions permissions) {
    const auto bits = uint(permissions.toInt());
    return mode_t(((((bits >> 12) | (bits >> 8)) & 07) << 6) | (((bits >> 4) & 07) << 3) | (bits & 07));
}

QString randomName(const QString& prefix) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString name = prefix;
    for (int i = 0; i < 8; ++i)
        name += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name;
}

QString reason(const char* step, int error) {
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(error)));
}

bool writeAll(int fd, QByteArrayView bytes, int* error) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // At most 1 GiB a call: Linux writes no more than about 2 GiB at once anyway.
        const ssize_t written = ::write(fd, next, size_t(qMin<qsizetype>(left, qsizetype(1) << 30)));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (written == 0) {
            *error = ENOSPC;
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

bool synced(int fd, int* error) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) {
            *error = errno;
            return false;
        }
    }
    return true;
}

} // namespace

// After the rename the target holds the new bytes whatever this finds: a folder that cannot be
// synced costs only the rename's durability across a power cut, and is no reason to tell the
// caller that the file was not written.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    int ignored = 0;
    synced(fd, &ignored);
    ::close(fd);
}

QString stagedFilePrefix(const QString& path) {
    return path + QLatin1String(kStagedFileMark);
}

bool writeWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts,
                    QFileDevice::Permissions permissions, QString* error) {
    const QString target = resolvedTarget(path);
    const QByteArray targetName = QFile::encodeName(target);
    const mode_t mode = modeOf(permissions);
    QString staged;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        staged = randomName(stagedFilePrefix(target));
        // Created owner-only whatever the mode asked for, so that nobody opens it before it is
        // given its mode; O_EXCL never takes over a file that is someone else's.
        fd = ::open(QFile::encodeName(staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    mode & (S_IRUSR | S_IWUSR));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = reason("create", errno);
        return false;
    }
    int failure = 0;
    const char* step = "write";
    bool whole = true;
    for (const QByteArrayView part : parts) {
        if (!writeAll(fd, part, &failure)) {
            whole = false;
            break;
        }
    }
    if (whole && ::fchmod(fd, mode) != 0) {
        failure = errno;
        step = "chmod";
        whole = false;
    }
    if (whole && !synced(fd, &failure)) {
        step = "sync";
        whole = false;
    }
    // A close that fails may be a write that the file system reports only then.
    if (::close(fd) != 0 && whole && errno != EINTR) {
        failure = errno;
        step = "close";
        whole = false;
    }
    if (whole && std::rename(QFile::encodeName(staged).constData(), targetName.constData()) != 0) {
        failure = errno;
        step = "rename";
        whole = false;
    }
    if (!whole) {
        ::unlink(QFile::encodeName(staged).constData());
        if (error)
            *error = reason(step, failure);
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    if (error)
        error->clear();
    return true;
}

bool writeWholeFile(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions,
                    QString* error) {
    return writeWholeFile(path, {bytes}, permissions, error);
}

void removeStagedFiles(const QString& path) {
    const QString target = resolvedTarget(path);
    for (const QString& file : target == path ? QStringList{path} : QStringList{path, target}) {
        const QFileInfo info(file);
        const QDir folder = info.absoluteDir();
        // Matched by hand: a name filter would load and compile a regular expression.
        const QString prefix = stagedFilePrefix(info.fileName());
        for (const QString& left : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (left.startsWith(prefix))
                QFile::remove(folder.filePath(left));
    }
}
