#include "platform/WholeFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many links the kernel follows in one lookup (MAXSYMLINKS): the 41st fails with ELOOP.
constexpr int kMostLinksFollowed = 40;

// Follows every link of `path`, the last name's too, as open(2) does: each link from the real
// folder it lies in, so that `..` climbs out of the folder a linked folder really is. All the links
// of the lookup count against the kernel's limit, those of the folders on the way too. A last name
// that is missing names the file to make. Null, with the reason in `error`, where the kernel would
// find nothing either.
QByteArray followedLinks(const QByteArray& path, int* error) {
    // A real folder without its trailing slash: empty for the root.
    QByteArray real;
    if (!path.startsWith('/')) {
        char* current = ::getcwd(nullptr, 0);
        if (!current) {
            *error = errno;
            return {};
        }
        real = current;
        std::free(current);
        if (real == "/")
            real.clear();
    }
    QByteArray rest = path;
    qsizetype at = 0;
    int links = 0;
    for (;;) {
        while (at < rest.size() && rest.at(at) == '/')
            ++at;
        if (at == rest.size())
            break;
        qsizetype end = rest.indexOf('/', at);
        if (end < 0)
            end = rest.size();
        const QByteArray name = rest.sliced(at, end - at);
        at = end;
        if (name == ".")
            continue;
        if (name == "..") {
            real.truncate(qMax<qsizetype>(0, real.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = real + '/' + name;
        struct stat info {};
        if (::lstat(next.constData(), &info) != 0) {
            if (errno == ENOENT && at == rest.size())
                return next;
            *error = errno;
            return {};
        }
        if (!S_ISLNK(info.st_mode)) {
            if (at < rest.size() && !S_ISDIR(info.st_mode)) {
                *error = ENOTDIR;
                return {};
            }
            real = next;
            continue;
        }
        if (++links > kMostLinksFollowed) {
            *error = ELOOP;
            return {};
        }
        QByteArray target(qMax<qsizetype>(info.st_size, 64) + 1, Qt::Uninitialized);
        ssize_t length = 0;
        while ((length = ::readlink(next.constData(), target.data(), size_t(target.size()))) == target.size())
            target.resize(target.size() * 2);
        if (length < 0) {
            *error = errno;
            return {};
        }
        target.truncate(length);
        // What the link names takes its place, in front of what was left to follow.
        rest = target + rest.sliced(at);
        at = 0;
        if (target.startsWith('/'))
            real.clear();
    }
    return real.isEmpty() ? QByteArray("/") : real;
}

// The file a write to `path` replaces. A path whose last name is no link is that file: the staged
// file beside it and the rename reach its folder as reading the path does, through whatever links
// lie on the way. Null, with the reason in `error`, where the links cannot be followed.
QByteArray resolvedTarget(const QByteArray& path, int* error) {
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    return followedLinks(path, error);
}

// The folder part of a path as the kernel reads it: nothing taken off but the last name, as a `..`
// after a linked folder is not the folder before it.
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.first(slash);
}

bool lockedFolder(int fd, int operation) {
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// How many random characters writeWholeFile puts after the mark (see randomName()).
constexpr std::size_t kStagedNameLetters = 8;
// The settings writer stages a draft through QTemporaryFile, whose six random characters are
// letters; QSettings then makes its lock and its own staged file beside that draft, and the writer
// reads the draft back under a name of its own.
constexpr std::size_t kDraftNameLetters = 6;

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isLetterOrDigit(char c) {
    return isLetter(c) || (c >= '0' && c <= '9');
}

bool isRun(std::string_view text, std::size_t length, bool (*wanted)(char)) {
    return text.size() == length && std::all_of(text.begin(), text.end(), wanted);
}

// Whether `rest`, what follows the mark in a name, is the random part a writer put there, and only
// that: a user's "notes.yl-staged-old.txt" is no writer's, and stays.
bool isWritersRandomPart(std::string_view rest) {
    if (isRun(rest, kStagedNameLetters, isLetterOrDigit))
        return true;
    if (!isRun(rest.substr(0, kDraftNameLetters), kDraftNameLetters, isLetter))
        return false;
    const std::string_view after = rest.substr(kDraftNameLetters);
    return after.empty() || after == ".read" || after == ".lock" ||
           (after.starts_with('.') && isRun(after.substr(1), kDraftNameLetters, isLetter));
}

// Whether `name` is one a write makes beside its target: the target's name (`target`, or any name
// when that is empty), the mark, then the writer's random part.
bool isStagedName(std::string_view name, std::string_view target) {
    const std::string_view mark = kStagedFileMark;
    const std::size_t at = target.empty() ? name.find(mark) : target.size();
    if (at == 0 || at == std::string_view::npos || name.size() < at + mark.size() ||
        name.substr(at, mark.size()) != mark || (!target.empty() && name.substr(0, at) != target))
        return false;
    return isWritersRandomPart(name.substr(at + mark.size()));
}

// Removes, under the folder's whole lock, the files a write to `target` left (or, no target, that
// any write left): their names are the writers' own (isStagedName). False only where a write holds
// the folder: a folder that is not there, or keeps no locks, has nothing this may remove.
bool removeStagedFilesUnderLock(const QByteArray& folder, const QByteArray& target) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return true;
    // Taken only while no write holds the folder, and no write begins there until it is let go: a
    // file bearing the mark is then what a write that did not finish left.
    if (!lockedFolder(fd, LOCK_EX | LOCK_NB)) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return true;
    }
    while (const dirent* entry = ::readdir(listing)) {
        // Without AT_REMOVEDIR no folder is ever removed.
        if (isStagedName(entry->d_name, std::string_view(target.constData(), size_t(target.size()))))
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(listing);
    return true;
}

// Qt keeps each class's read, write and execute bits in a hexadecimal digit of its own, in the
// order of a Unix mode; on Unix the "user" is the owner.
mode_t modeOf(QFileDevice::Permissions permissions) {
    const auto bits = uint(permissions.toInt());
    return mode_t(((((bits >> 12) | (bits >> 8)) & 07) << 6) | (((bits >> 4) & 07) << 3) | (bits & 07));
}

QByteArray randomName(const QByteArray& prefix) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray name = prefix;
    for (std::size_t i = 0; i < kStagedNameLetters; ++i)
        name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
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
    int failure = 0;
    const QByteArray target = resolvedTarget(QFile::encodeName(path), &failure);
    if (target.isNull()) {
        if (error)
            *error = reason("links", failure);
        return false;
    }
    // The staged file, its rename and the sync all go through the one folder held open: they reach
    // the folder the target lies in however its path changes meanwhile.
    const StagingHold hold(folderOf(target));
    if (hold.folder() < 0) {
        if (error)
            *error = reason("folder", hold.openError());
        return false;
    }
    const QByteArray name = target.sliced(target.lastIndexOf('/') + 1);
    const mode_t mode = modeOf(permissions);
    QByteArray staged;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        staged = randomName(name + kStagedFileMark);
        // Created owner-only whatever the mode asked for, so that nobody opens it before it is
        // given its mode; O_EXCL never takes over a file that is someone else's.
        fd = ::openat(hold.folder(), staged.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      mode & (S_IRUSR | S_IWUSR));
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        if (error)
            *error = reason("create", errno);
        return false;
    }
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
    if (whole && ::renameat(hold.folder(), staged.constData(), hold.folder(), name.constData()) != 0) {
        failure = errno;
        step = "rename";
        whole = false;
    }
    if (!whole) {
        ::unlinkat(hold.folder(), staged.constData(), 0);
        if (error)
            *error = reason(step, failure);
        return false;
    }
    // After the rename the target holds the new bytes whatever this finds (see syncFolder).
    int ignored = 0;
    synced(hold.folder(), &ignored);
    if (error)
        error->clear();
    return true;
}

bool writeWholeFile(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions,
                    QString* error) {
    return writeWholeFile(path, {bytes}, permissions, error);
}

bool removeWholeFile(const QString& path, QString* error) {
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(file.constData(), &info) != 0) {
        if (errno == ENOENT)
            return true;
        if (error)
            *error = reason("stat", errno);
        return false;
    }
    if (S_ISLNK(info.st_mode)) {
        int followError = 0;
        const QByteArray target = followedLinks(file, &followError);
        if (target.isNull()) {
            if (error)
                *error = reason("links", followError);
            return false;
        }
        // What is no file (a folder, a device) holds no bytes of the path's: it stays.
        struct stat named {};
        if (::lstat(target.constData(), &named) == 0 && S_ISREG(named.st_mode)) {
            if (::unlink(target.constData()) != 0 && errno != ENOENT) {
                if (error)
                    *error = reason("unlink", errno);
                return false;
            }
            syncFolder(QFile::decodeName(folderOf(target)));
        }
    }
    if (::unlink(file.constData()) != 0 && errno != ENOENT) {
        if (error)
            *error = reason("unlink", errno);
        return false;
    }
    syncFolder(QFile::decodeName(folderOf(file)));
    return true;
}

bool removeStagedFiles(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    int ignored = 0;
    const QByteArray target = resolvedTarget(file, &ignored);
    bool removed = true;
    for (const QByteArray& staged :
         target.isNull() || target == file ? QByteArrayList{file} : QByteArrayList{file, target})
        removed = removeStagedFilesUnderLock(folderOf(staged), staged.sliced(staged.lastIndexOf('/') + 1)) &&
                  removed;
    return removed;
}

bool removeStagedFilesIn(const QString& folder) {
    return removeStagedFilesUnderLock(QFile::encodeName(folder), {});
}

StagingHold::StagingHold(const QByteArray& folder) {
    m_folder = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the writer may write in but not list is still written in; such a descriptor takes
    // no lock, and is not synced.
    if (m_folder < 0 && errno == EACCES)
        m_folder = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_folder < 0) {
        m_openError = errno;
        return;
    }
    // Waits only while leftovers are being removed from the folder, one listing of it.
    lockedFolder(m_folder, LOCK_SH);
}

StagingHold::~StagingHold() {
    if (m_folder >= 0)
        ::close(m_folder);
}
