#pragma once

#include <QCborValue>
#include <QString>
#include <optional>

// A tree of keyed values in a file, written whole or not at all (see WholeFile.h) and owner-only. A
// write that fails leaves the previous file as it was and returns false. A missing, empty or
// corrupt file reads as nothing.
namespace KeyedArchive {

bool archiveRootObject(const QCborValue& root, const QString& path);
std::optional<QCborValue> unarchiveObjectWithFile(const QString& path);

} // namespace KeyedArchive
