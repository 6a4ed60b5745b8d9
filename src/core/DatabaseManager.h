#pragma once

#include "models/VLCity.h"
#include "platform/DatabaseQueue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <mutex>

// Read-only look-ups of provinces, cities and counties in the region database that comes with
// the app. The file is put into the documents folder once, at the first launch that finds it
// missing, and never replaced. Without a database every list look-up answers an empty list and
// every single look-up a VLCity with all fields empty; a single look-up never answers nothing.
class DatabaseManager {
public:
    static DatabaseManager& sharedInstance();

    // Puts the database in place and opens it.
    DatabaseManager();
    DatabaseManager(const DatabaseManager&) = delete;
    DatabaseManager& operator=(const DatabaseManager&) = delete;

    void copyDBFileToDocuments();
    // Whether the file named like sourcePath is in place in targetDirectory afterwards; a file
    // already there is kept as it is.
    bool copyMissingFile(const QString& sourcePath, const QString& targetDirectory);
    void initDatabase();

    RecordList<VLCity> allProvinces();
    RecordList<VLCity> allCitiesWithProvinceId(const QString& provinceId);
    RecordList<VLCity> allCountiesWithCityId(const QString& cityId);
    // Takes the province code from the first four characters of a city or county code.
    std::shared_ptr<VLCity> provinceWithCityId(const QString& cityId);
    std::shared_ptr<VLCity> provinceWithProvinceId(const QString& provinceId);
    std::shared_ptr<VLCity> cityWithCityId(const QString& cityId);
    // The code of the last city whose name contains the text; a null text when none does.
    QString cityCodeWithCityName(const QString& cityName);

    // Null when putting the file in place or opening it failed.
    std::shared_ptr<DatabaseQueue> databaseQueue;

private:
    enum class Column { Id, Parent };
    RecordList<VLCity> citiesWhere(Column column, const QString& value);
    std::shared_ptr<VLCity> cityWhere(Column column, const QString& value);
    // The rows whose column holds the value, read from the file once: it never changes while the
    // app runs, and the picker asks for the same wheels each time it opens or a wheel comes back.
    // Callers get copies of their own.
    QList<VLCity> rowsWhere(Column column, const QString& value);

    std::mutex m_rowsMutex;
    QHash<QString, QList<VLCity>> m_rowsById;
    QHash<QString, QList<VLCity>> m_rowsByParent;
};
