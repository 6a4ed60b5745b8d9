#include "platform/KeyedArchive.h"

#include "platform/WholeFile.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QFile>
#include <QFileInfo>

namespace {

// Wrapping the root tells our own archives from any other CBOR file that lands at the path.
const QString kMagicKey = QStringLiteral("yl-archive");
const QString kRootKey = QStringLiteral("root");
constexpr int kVersion = 1;

bool holds(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.isFile() || info.isSymLink() || info.size() != bytes.size() ||
        info.permissions() != (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                               QFileDevice::WriteUser))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

} // namespace

namespace KeyedArchive {

bool archiveRootObject(const QCborValue& root, const QString& path) {
    QCborMap envelope;
    envelope.insert(kMagicKey, kVersion);
    envelope.insert(kRootKey, root);
    const QByteArray bytes = QCborValue(envelope).toCbor();
    // Most replies hold what the last one did: a file that already holds these bytes, owner-only,
    // is left as it is rather than written and synced to disk again.
    if (holds(path, bytes))
        return true;
    return writeWholeFile(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QCborValue> unarchiveObjectWithFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    QCborStreamReader reader(bytes);
    const QCborValue envelope = QCborValue::fromCbor(reader);
    if (reader.lastError() != QCborError::NoError || reader.currentOffset() != bytes.size())
        return std::nullopt;
    if (!envelope.isMap())
        return std::nullopt;
    // Written as an integer; a float there (NaN included, which has no integer value) is no archive
    // of ours.
    const QCborValue version = envelope.toMap().value(kMagicKey);
    if (!version.isInteger() || version.toInteger() != kVersion)
        return std::nullopt;
    const QCborMap map = envelope.toMap();
    if (!map.contains(kRootKey))
        return std::nullopt;
    return map.value(kRootKey);
}

} // namespace KeyedArchive
