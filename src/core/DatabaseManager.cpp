#include "core/DatabaseManager.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    // The copy is made, or was made by an older version, with the default mode; it is ours only.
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
    // Written under a temporary name and renamed when complete: a copy cut short (disk full, the
    // app killed) must not stay at the target, where it would be kept for good.
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError || copy.write(bytes) != bytes.size()) {
        copy.cancelWriting();
        return false;
    }
    return copy.commit();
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
}

RecordList<VLCity> DatabaseManager::citiesWhere(const QString& sql, const QString& value) {
    auto cities = makeRecordList<VLCity>();
    if (!databaseQueue)
        return cities;
    databaseQueue->inDatabase([&](Database& db) {
        ResultSet rows = db.executeQuery(sql, {value});
        while (rows.next()) {
            auto city = std::make_shared<VLCity>();
            readRow(rows, *city);
            cities->append(city);
        }
    });
    return cities;
}

std::shared_ptr<VLCity> DatabaseManager::cityWhere(const QString& sql, const QString& value) {
    auto city = std::make_shared<VLCity>();
    if (!databaseQueue)
        return city;
    // Should several rows share an id, the last one read wins.
    databaseQueue->inDatabase([&](Database& db) {
        ResultSet rows = db.executeQuery(sql, {value});
        while (rows.next())
            readRow(rows, *city);
    });
    return city;
}

RecordList<VLCity> DatabaseManager::allProvinces() {
    return citiesWhere(kByParent, kProvincesParent);
}

RecordList<VLCity> DatabaseManager::allCitiesWithProvinceId(const QString& provinceId) {
    return citiesWhere(kByParent, provinceId);
}

RecordList<VLCity> DatabaseManager::allCountiesWithCityId(const QString& cityId) {
    return citiesWhere(kByParent, cityId);
}

std::shared_ptr<VLCity> DatabaseManager::provinceWithCityId(const QString& cityId) {
    return cityWhere(kById, cityId.left(kProvinceCodeLength));
}

std::shared_ptr<VLCity> DatabaseManager::provinceWithProvinceId(const QString& provinceId) {
    return cityWhere(kById, provinceId);
}

std::shared_ptr<VLCity> DatabaseManager::cityWithCityId(const QString& cityId) {
    return cityWhere(kById, cityId);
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
