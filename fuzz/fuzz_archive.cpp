// Keyed-archive reading: any file content, read as an archive and restored as every record type
// and list of records, as the cache files are after a crash or a change on disk.
#include "FuzzRecords.h"
#include "platform/KeyedArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

const QString& archivePath() {
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("cache.archive"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        QFile file(archivePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const std::optional<QCborValue> root = KeyedArchive::unarchiveObjectWithFile(archivePath());
    if (!root)
        return 0;
    forEachRecordType([&]<class R>() {
        auto record = Records::unarchive<R>(*root);
        if (record)
            (void)record->encodeWithCoder();
        auto list = Records::unarchiveList<R>(*root);
        if (list)
            (void)Records::archiveList<R>(list);
    });
    return 0;
}
