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
//
// A write that fails at any step removes its own file, leaves the previous target byte for byte as
// it was, and returns false with the reason in `error`. (Qt 6.4's own atomic writer buffers small writes,
// misses the failure at commit and replaces the target with what reached the disk, nothing at all
// on a full disk.)
bool writeWholeFile(const QString& path, std::initializer_list<QByteArrayView> parts,
                    QFileDevice::Permissions permissions, QString* error = nullptr);
bool writeWholeFile(const QString& path, QByteArrayView bytes, QFileDevice::Permissions permissions,
                    QString* error = nullptr);

// Makes the renames made in `folder` outlive a power cut, for files moved in other than through
// writeWholeFile (those it syncs itself). A folder that cannot be synced is passed over.
void syncFolder(const QString& folder);

// How the files a write stages for `path` begin: the target's name, then this mark, then random
// characters. A write killed before its rename leaves such a file; nothing else is named so.
inline constexpr char kStagedFileMark[] = ".yl-staged-";
QString stagedFilePrefix(const QString& path);
// Removes what writes to `path` that did not finish left beside it, and beside the file a link at
// `path` names; files of any other name (a user's "yuelin.ini.bak") stay.
void removeStagedFiles(const QString& path);
