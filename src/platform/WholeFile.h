#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>
#include <initializer_list>

// The one way the app replaces a file: whole, or not at all.
//
// The bytes go to a file of the writer's own beside the target, created with `permissions` (never
// wider in between), each write(2) checked as it is made, the file synced; it then takes the
// target's place in one rename, and the folder is synced so that the rename outlives a power cut.
// A symbolic link at `path` is written through: the file it names gets the bytes, the link stays.
// Each link of a chain is followed from the real folder it lies in, as the kernel follows it, so
// that the file written is the file reading `path` reads; a chain the kernel would not follow (a
// loop, more than its 40 links) fails the write, and the link stays as it was.
//
// A write that fails at any step removes its own file, leaves the previous target byte for byte as
// it was, and returns false with the reason in `error`. (Qt 6.4's own atomic writer buffers small writes,
// misses the failure at commit and replaces the target with what reached the disk, nothing at all
// on a full disk.)
bool writeWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts,
                    QFileDevice::Permissions permissions, QString* error = nullptr);
bool writeWholeFile(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions,
                    QString* error = nullptr);

// Removes the file at `path`, and where `path` is a symbolic link the file it names too (followed
// as writeWholeFile follows it), so that neither reading the path nor the file behind it finds the
// bytes again: the named file goes first, then the link, each folder synced. Only a regular file is
// removed behind a link; what else a link names (a folder) stays and the link goes. A link that
// cannot be followed stays, and false is returned with the reason; true once nothing is left at
// `path` or behind it.
bool removeWholeFile(const QString& path, QString* error = nullptr);

// Makes the renames made in `folder` outlive a power cut, for files moved in other than through
// writeWholeFile (those it syncs itself). A folder that cannot be synced is passed over.
void syncFolder(const QString& folder);

// How the files a write stages for `path` begin: the target's name, then this mark, then the
// writer's random characters (eight letters and digits here; the settings writer's draft has six
// letters, and the files QSettings makes beside it add ".lock", ".read" or six more). A write killed
// before its rename leaves such a file. Only those names are removed as leftovers: a user's file
// that happens to carry the mark ("notes.yl-staged-old.txt") stays.
inline constexpr char kStagedFileMark[] = ".yl-staged-";
QString stagedFilePrefix(const QString& path);
// The two below remove nothing from a folder in which a write is under way, in this process or
// another: they pass it over and return false, to be asked again once the write is done.
// Removes what writes to `path` that did not finish left beside it, and beside the file a link at
// `path` names; files of any other name (a user's "yuelin.ini.bak") stay.
bool removeStagedFiles(const QString& path);
// Removes from `folder` every file that a write which did not finish left there (a file's name, the
// mark, a writer's random part), and no file of any other name.
bool removeStagedFilesIn(const QString& folder);

// A write's hold on the folder it stages its files in (`folder` as QFile::encodeName gives it), from
// before it makes the first until the last is renamed or removed: a shared advisory lock (flock(2))
// on the folder, which any number of writes in any process hold at once and which the removal of
// leftovers takes only whole. A lock on each staged file could not cover the moment between the
// file's creation and its lock. writeWholeFile holds its own; a writer that stages files of its own
// under the mark holds one around them.
class StagingHold {
public:
    explicit StagingHold(const QByteArray& folder);
    ~StagingHold();
    StagingHold(const StagingHold&) = delete;
    StagingHold& operator=(const StagingHold&) = delete;

    // The folder open, for the files the write makes in it; -1 where it cannot be opened, for the
    // reason in openError(). A folder whose file system keeps no such locks is written in unheld.
    int folder() const { return m_folder; }
    int openError() const { return m_openError; }

private:
    int m_folder = -1;
    int m_openError = 0;
};
