// The region database, measured with Google Benchmark against its yardstick in the same run: a
// look-up by id and the three wheels of the region picker through DatabaseManager, against the same
// statements through SQLite's C interface with the same options (the file opened immutable, each
// statement prepared once), each row's columns made into the texts the app's records hold. The manager keeps
// the rows it has read (the file never changes), so the repeated look-ups and wheels are answered from those
// (labelled repeated, cached); the picker's first open and the first look-up by id after a start, with
// nothing read yet, are measured beside them, their ratios taken from first uses of the two sides made in
// turn (takenInTurn). The ratios are printed last.
#include "Figures.h"
#include "MedianReporter.h"
#include "core/DatabaseManager.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <time.h>
#include <vector>

namespace {

// The region database as the app has it: copied into the documents folder and opened read-only.
struct Regions {
    QTemporaryDir root;
    QString cityId;
    QString provinceId;
    sqlite3* raw = nullptr;

    Regions() {
        Paths::setRoot(root.path());
        auto& db = DatabaseManager::sharedInstance();
        provinceId = db.allProvinces()->first()->cityId;
        cityId = db.allCitiesWithProvinceId(provinceId)->first()->cityId;
        const QByteArray uri =
            QUrl::fromLocalFile(QDir(Paths::documents()).filePath("citys.db")).toEncoded() + "?immutable=1";
        if (sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK)
            qFatal("the region database is not in place");
    }
};

Regions& regions() {
    static Regions instance;
    return instance;
}

void BM_RegionLookupById(benchmark::State& state) {
    const QString id = regions().cityId;
    auto& db = DatabaseManager::sharedInstance();
    for (auto _ : state) {
        auto city = db.cityWithCityId(id);
        benchmark::DoNotOptimize(city);
    }
}

// What the app needs of a row: its seven columns as texts.
struct RawRow {
    static constexpr int kColumns = 7;
    QString columns[kColumns];
};

// The least a look-up can cost that gives the app what it needs: a statement prepared once, bound,
// stepped, every column of every row made into a text, and reset.
struct RawStatement {
    sqlite3_stmt* statement = nullptr;

    RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement, nullptr); }
    ~RawStatement() { sqlite3_finalize(statement); }

    QList<RawRow> rows(const QByteArray& value) {
        sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_STATIC);
        QList<RawRow> read;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            RawRow& row = read.emplace_back();
            for (int c = 0; c < RawRow::kColumns; ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.columns[c] = QString::fromUtf8(text, sqlite3_column_bytes(statement, c));
            }
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return read;
    }
};

constexpr const char* kRawById =
    "SELECT id, pid, name, first_name, display_index, enable_flag, city_code FROM citys WHERE id=?";
constexpr const char* kRawByParent =
    "SELECT id, pid, name, first_name, display_index, enable_flag, city_code FROM citys WHERE pid=?";

void BM_RegionLookupByIdRawSqlite(benchmark::State& state) {
    const QByteArray id = regions().cityId.toUtf8();
    RawStatement byId(regions().raw, kRawById);
    for (auto _ : state)
        benchmark::DoNotOptimize(byId.rows(id));
}

// What the picker loads when it opens: every province, the cities of the first and the counties
// of its first city.
void BM_RegionPickerWheels(benchmark::State& state) {
    regions();
    auto& db = DatabaseManager::sharedInstance();
    for (auto _ : state) {
        auto provinces = db.allProvinces();
        auto cities = db.allCitiesWithProvinceId(provinces->first()->cityId);
        auto counties = db.allCountiesWithCityId(cities->first()->cityId);
        benchmark::DoNotOptimize(counties);
    }
}

void BM_RegionPickerWheelsRawSqlite(benchmark::State& state) {
    sqlite3* raw = regions().raw;
    const QByteArray provinceId = regions().provinceId.toUtf8();
    const QByteArray cityId = regions().cityId.toUtf8();
    RawStatement byParent(raw, kRawByParent);
    const QByteArray provinces("0000");
    for (auto _ : state) {
        auto provinceRows = byParent.rows(provinces);
        auto cityRows = byParent.rows(provinceId);
        auto countyRows = byParent.rows(cityId);
        benchmark::DoNotOptimize(countyRows);
    }
}

// The picker's first open: a manager whose database is open but has read nothing yet (as at the
// first open after a start), so that nothing is found among the rows read before and each
// statement is prepared.
void BM_RegionPickerFirstOpen(benchmark::State& state) {
    regions();
    std::unique_ptr<DatabaseManager> db;
    for (auto _ : state) {
        state.PauseTiming();
        db.reset();
        db = std::make_unique<DatabaseManager>();
        state.ResumeTiming();
        auto provinces = db->allProvinces();
        auto cities = db->allCitiesWithProvinceId(provinces->first()->cityId);
        auto counties = db->allCountiesWithCityId(cities->first()->cityId);
        benchmark::DoNotOptimize(counties);
    }
}

// The same through a connection just opened: the statement prepared, then the three wheels read.
// As on the app's side, the last round's statement and connection are closed, and the next
// connection opened, in one pause before the round.
void BM_RegionPickerFirstOpenRawSqlite(benchmark::State& state) {
    const QByteArray provinceId = regions().provinceId.toUtf8();
    const QByteArray cityId = regions().cityId.toUtf8();
    const QByteArray uri =
        QUrl::fromLocalFile(QDir(Paths::documents()).filePath("citys.db")).toEncoded() + "?immutable=1";
    const QByteArray provinces("0000");
    sqlite3* raw = nullptr;
    std::unique_ptr<RawStatement> byParent;
    for (auto _ : state) {
        state.PauseTiming();
        byParent.reset();
        sqlite3_close(raw);
        sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        state.ResumeTiming();
        byParent = std::make_unique<RawStatement>(raw, kRawByParent);
        auto provinceRows = byParent->rows(provinces);
        auto cityRows = byParent->rows(provinceId);
        auto countyRows = byParent->rows(cityId);
        benchmark::DoNotOptimize(countyRows);
    }
    byParent.reset();
    sqlite3_close(raw);
}

// A first use against the C interface's, the two taken in turn, use after use, each timed on its own:
// a first open is 150-300 µs, and the core's speed moves from second to second, so that repetitions
// of each side run one after another (each over a second) could land one side in a slow spell and
// the other not (their medians gave 0.71-1.11x in three runs of the same code). Each batch's ratio
// rests on uses made in the same moments, and the figure is the median of the batches' ratios.
// Nothing is left from one use to the next: each app use has a new manager and each C interface use
// a new connection, made and let go untimed, the first of each pair alternating between the sides.
double threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

struct PairedRatio {
    double median;
    double lowest;
    double highest;
};

// What one side reads from a database just opened, given the manager or the connection. The C
// interface's side hands back its statement, finalised untimed with its connection, as the app's
// statements go untimed with its manager.
using AppFirstUse = std::function<void(DatabaseManager&)>;
using RawFirstUse = std::function<std::unique_ptr<RawStatement>(sqlite3*)>;

PairedRatio takenInTurn(const AppFirstUse& appUse, const RawFirstUse& rawUse) {
    constexpr int kBatches = 31;
    constexpr int kUsesPerBatch = 40;
    const QByteArray uri =
        QUrl::fromLocalFile(QDir(Paths::documents()).filePath("citys.db")).toEncoded() + "?immutable=1";
    std::unique_ptr<DatabaseManager> db;
    sqlite3* raw = nullptr;
    std::unique_ptr<RawStatement> statement;

    const auto appOnce = [&] {
        db.reset();
        db = std::make_unique<DatabaseManager>();
        const double start = threadCpuNs();
        appUse(*db);
        return threadCpuNs() - start;
    };
    const auto rawOnce = [&] {
        statement.reset();
        sqlite3_close(raw);
        sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        const double start = threadCpuNs();
        statement = rawUse(raw);
        return threadCpuNs() - start;
    };

    std::vector<double> ratios;
    for (int batch = 0; batch < kBatches; ++batch) {
        double app = 0, c = 0;
        for (int use = 0; use < kUsesPerBatch; ++use) {
            if (use % 2 == 0) {
                app += appOnce();
                c += rawOnce();
            } else {
                c += rawOnce();
                app += appOnce();
            }
        }
        ratios.push_back(app / c);
    }
    statement.reset();
    sqlite3_close(raw);
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

// The picker's first open: the three wheels read through a manager, or a connection, just opened.
PairedRatio pairedFirstOpenRatio() {
    const QByteArray provinceId = regions().provinceId.toUtf8();
    const QByteArray cityId = regions().cityId.toUtf8();
    return takenInTurn(
        [](DatabaseManager& db) {
            auto provinceList = db.allProvinces();
            auto cities = db.allCitiesWithProvinceId(provinceList->first()->cityId);
            auto counties = db.allCountiesWithCityId(cities->first()->cityId);
            benchmark::DoNotOptimize(counties);
        },
        [&](sqlite3* raw) {
            auto byParent = std::make_unique<RawStatement>(raw, kRawByParent);
            auto provinceRows = byParent->rows(QByteArrayLiteral("0000"));
            auto cityRows = byParent->rows(provinceId);
            auto countyRows = byParent->rows(cityId);
            benchmark::DoNotOptimize(countyRows);
            return byParent;
        });
}

// The first look-up by id after a start (an address's city shown): one look-up through a manager
// whose database was just opened and has read nothing, against the statement prepared, bound and
// stepped on a connection just opened.
PairedRatio pairedFirstLookupRatio() {
    const QString id = regions().cityId;
    const QByteArray rawId = id.toUtf8();
    return takenInTurn(
        [&](DatabaseManager& db) {
            auto city = db.cityWithCityId(id);
            benchmark::DoNotOptimize(city);
        },
        [&](sqlite3* raw) {
            auto byId = std::make_unique<RawStatement>(raw, kRawById);
            benchmark::DoNotOptimize(byId->rows(rawId));
            return byId;
        });
}

BENCHMARK(BM_RegionLookupById)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionLookupByIdRawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionPickerWheels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionPickerWheelsRawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionPickerFirstOpen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionPickerFirstOpenRawSqlite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MedianReporter t;
    runBenchmarks(argc, argv, t);
    const double byId = t.ns("BM_RegionLookupById"), byIdRaw = t.ns("BM_RegionLookupByIdRawSqlite");
    const double wheels = t.ns("BM_RegionPickerWheels"), wheelsRaw = t.ns("BM_RegionPickerWheelsRawSqlite");
    const double first = t.ns("BM_RegionPickerFirstOpen"),
                 firstRaw = t.ns("BM_RegionPickerFirstOpenRawSqlite");
    const PairedRatio firstPaired = pairedFirstOpenRatio();
    const PairedRatio firstLookup = pairedFirstLookupRatio();
    std::printf(
        "\nregion database (CPU): repeated look-up by id %.2f us (C interface %.2f us); repeated picker "
        "wheels %.1f us (C interface %.1f us); the picker's first open %.1f us (C interface, statement "
        "prepared, %.1f us), %.2fx of it taken in turn (batches %.2f-%.2fx); the first look-up by id "
        "after a start %.2fx taken in turn (batches %.2f-%.2fx)\n",
        byId / 1e3, byIdRaw / 1e3, wheels / 1e3, wheelsRaw / 1e3, first / 1e3, firstRaw / 1e3,
        firstPaired.median, firstPaired.lowest, firstPaired.highest, firstLookup.median, firstLookup.lowest,
        firstLookup.highest);
    figure("region look-up by id, repeated (cached)", byId / 1e3, "us", "< 3");
    figure("region look-up by id, repeated (cached) / C interface", byId / byIdRaw, "x", "<= 1.2");
    figure("region first look-up by id after a start / C interface", firstLookup.median, "x", "<= 1.2");
    figure("picker wheels, repeated (cached) / C interface", wheels / wheelsRaw, "x", "<= 1.2");
    figure("picker's first open / C interface", firstPaired.median, "x", "<= 1.2");
    benchmark::Shutdown();
    return 0;
}
