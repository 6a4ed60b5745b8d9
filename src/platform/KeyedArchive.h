#pragma once

#include <QCborValue>
#include <QString>
#include <optional>

// A tree of keyed values in a file, written atomically and owner-only. A missing, empty or
// corrupt file reads as nothing.
namespace KeyedArchive {

bool archiveRootObject(const QCborValue& root, const QString& path);
std::optional<QCborValue> unarchiveObjectWithFile(const QString& path);

} // namespace KeyedArchive
