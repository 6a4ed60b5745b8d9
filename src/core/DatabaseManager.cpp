#include "core/DatabaseManager.h"

#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSourcePath = QStringLiteral(":/assets/citys.db");
const QString kFileName = QStringLiteral("citys.db");
// The columns are named so that a row reads them by position.
const QString kSelectRegions =
    QStringLiteral("SELECT id, pid, name, first_name, display_index, enable_flag, city_code FROM citys ");
const QString kByParent = kSelectRegions + QStringLiteral("WHERE pid=?");
const QString kById = kSelectRegions + QStringLiteral("WHERE id=?");
const QString kProvincesParent = QStringLiteral("0000");
constexpr int kProvinceCodeLength = 4;

void readRow(const ResultSet& row, VLCity& city) {
    city.cityId = row.stringForColumnIndex(0);
    city.pid = row.stringForColumnIndex(1);
    city.name = row.stringForColumnIndex(2);
    city.firstName = row.stringForColumnIndex(3);
    city.displayIndex = row.stringForColumnIndex(4);
    city.enableFlag = row.stringForColumnIndex(5);
    city.cityCode = row.stringForColumnIndex(6);
}

} // namespace

DatabaseManager& DatabaseManager::sharedInstance() {
    static DatabaseManager instance;
    return instance;
}

DatabaseManager::DatabaseManager() {
    copyDBFileToDocuments();
}

void DatabaseManager::copyDBFileToDocuments() {
    if (!copyMissingFile(kSourcePath, Paths::documents()))
        return;
    // An older version made the copy with the default mode; it is ours only.
    QFile::setPermissions(QDir(Paths::documents()).filePath(kFileName), Paths::kOwnerOnlyFile);
    initDatabase();
}

bool DatabaseManager::copyMissingFile(const QString& sourcePath, const QString& targetDirectory) {
    const QString target = QDir(targetDirectory).filePath(QFileInfo(sourcePath).fileName());
    if (QFileInfo::exists(target))
        return true;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        return false;
    // Written whole or not at all: a copy cut short (disk full, the app killed) must not stay at the
    // target, where it would be kept for good.
    return writeWholeFile(target, bytes, Paths::kOwnerOnlyFile);
}

void DatabaseManager::initDatabase() {
    // The app only reads the region table and nothing else writes it once it is in place, so a
    // look-up needs neither file locks nor checks for changes, and its statements are prepared once.
    auto queue = DatabaseQueue::databaseQueueWithPath(QDir(Paths::documents()).filePath(kFileName),
                                                      DatabaseQueue::OpenMode::Immutable);
    queue->setShouldCacheStatements(true);
    // A look-up's parent code, flags and display index are those of many other rows, and the
    // same regions are looked up again and again.
    queue->setShouldShareTexts(true);
    databaseQueue = queue->isOpen() ? queue : nullptr;
    std::lock_guard lock(m_rowsMutex);
    m_rowsById.clear();
    m_rowsByParent.clear();
}

QList<VLCity> DatabaseManager::rowsWhere(Column column, const QString& value) {
    QHash<QString, QList<VLCity>>& memo = column == Column::Id ? m_rowsById : m_rowsByParent;
    {
        std::lock_guard lock(m_rowsMutex);
        if (const auto found = memo.constFind(value); found != memo.constEnd())
            return *found;
    }
    QList<VLCity> rows;
    if (!databaseQueue)
        return rows;
    databaseQueue->inDatabase([&](Database& db) {
        ResultSet read = db.executeQuery(column == Column::Id ? kById : kByParent, {value});
        while (read.next())
            readRow(read, rows.emplace_back());
    });
    // Only rows that exist are kept: ids that match nothing (a stale address, a hostile reply)
    // would otherwise grow the memo without bound, while the table itself bounds what is kept.
    if (!rows.isEmpty()) {
        std::lock_guard lock(m_rowsMutex);
        memo.insert(value, rows);
    }
    return rows;
}

RecordList<VLCity> DatabaseManager::citiesWhere(Column column, const QString& value) {
    auto cities = makeRecordList<VLCity>();
    // The caller's records are copies of the rows kept, made together in one block that each
    // record shares, rather than a block of their own each: a wheel is read, shown and let go
    // as a whole.
    auto rows = std::make_shared<QList<VLCity>>(rowsWhere(column, value));
    VLCity* row = rows->data();
    cities->reserve(rows->size());
    for (qsizetype i = 0; i < rows->size(); ++i)
        cities->append(std::shared_ptr<VLCity>(rows, row + i));
    return cities;
}

std::shared_ptr<VLCity> DatabaseManager::cityWhere(Column column, const QString& value) {
    // Should several rows share an id, the last one read wins.
    const QList<VLCity> rows = rowsWhere(column, value);
    return rows.isEmpty() ? std::make_shared<VLCity>() : std::make_shared<VLCity>(rows.last());
}

RecordList<VLCity> DatabaseManager::allProvinces() {
    return citiesWhere(Column::Parent, kProvincesParent);
}

RecordList<VLCity> DatabaseManager::allCitiesWithProvinceId(const QString& provinceId) {
    return citiesWhere(Column::Parent, provinceId);
}

RecordList<VLCity> DatabaseManager::allCountiesWithCityId(const QString& cityId) {
    return citiesWhere(Column::Parent, cityId);
}

std::shared_ptr<VLCity> DatabaseManager::provinceWithCityId(const QString& cityId) {
    return cityWhere(Column::Id, cityId.left(kProvinceCodeLength));
}

std::shared_ptr<VLCity> DatabaseManager::provinceWithProvinceId(const QString& provinceId) {
    return cityWhere(Column::Id, provinceId);
}

std::shared_ptr<VLCity> DatabaseManager::cityWithCityId(const QString& cityId) {
    return cityWhere(Column::Id, cityId);
}

QString DatabaseManager::cityCodeWithCityName(const QString& cityName) {
    QString code;
    // Every name contains the empty text: an empty name would find some city instead of none.
    if (!databaseQueue || cityName.isEmpty())
        return code;
    // The name is a bound value matched with instr, so no character of it acts as a pattern.
    databaseQueue->inDatabase([&](Database& db) {
        ResultSet rows = db.executeQuery(
            QStringLiteral("SELECT id FROM citys WHERE instr(name, ?) > 0 AND length(id) = 8"), {cityName});
        while (rows.next())
            code = rows.stringForColumn(QStringLiteral("id"));
    });
    return code;
}
