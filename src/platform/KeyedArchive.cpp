#include "platform/KeyedArchive.h"

#include <QCborMap>
#include <QCborStreamReader>
#include <QFile>
#include <QSaveFile>

namespace {

// Wrapping the root tells our own archives from any other CBOR file that lands at the path.
const QString kMagicKey = QStringLiteral("yl-archive");
const QString kRootKey = QStringLiteral("root");
constexpr int kVersion = 1;

} // namespace

namespace KeyedArchive {

bool archiveRootObject(const QCborValue& root, const QString& path) {
    QCborMap envelope;
    envelope.insert(kMagicKey, kVersion);
    envelope.insert(kRootKey, root);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = QCborValue(envelope).toCbor();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
