// Record mapping of every record from any reply text: an object fills one record of each type, a
// list one list of each type; what was filled must archive and restore to the same archive.
#include "FuzzRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
    forEachRecordType([&]<class R>() {
        if (document.isObject()) {
            auto record = Records::fromJSON<R>(document.object());
            const QCborMap archive = record->encodeWithCoder();
            auto restored = Records::unarchive<R>(QCborValue(archive));
            if (!restored || restored->encodeWithCoder() != archive)
                std::abort();
        } else if (document.isArray()) {
            auto list = Records::listFromJSON<R>(document.array());
            const QCborValue archive = Records::archiveList<R>(list);
            auto restored = Records::unarchiveList<R>(archive);
            if (!restored || Records::archiveList<R>(restored) != archive)
                std::abort();
        }
    });
    return 0;
}
