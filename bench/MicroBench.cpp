// Two comparisons measured with Google Benchmark, each against its own yardstick in the same run:
// - replies: decoding a 1 MB reply of goods records and mapping every record, against decoding
//   alone with QJsonDocument;
// - the region database: a look-up by id and the three wheels of the region picker through
//   DatabaseManager, against the same statements through SQLite's C interface.
// The ratios are printed last.
#include "core/DatabaseManager.h"
#include "models/PFHotGoodsModel.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>

namespace {

// A goods list of the store as the server sends it, grown to 1 MB.
QByteArray goodsReply() {
    QJsonArray goods;
    QByteArray json;
    for (int i = 0; json.size() < 1024 * 1024; ++i) {
        for (int k = 0; k < 100; ++k, ++i) {
            goods.append(QJsonObject{{"id", i},
                                     {"goodsId", 100000 + i},
                                     {"shopId", 7},
                                     {"firstId", 3},
                                     {"secondId", 31},
                                     {"goodsName", QStringLiteral("新鲜有机蔬菜礼盒 第%1号").arg(i)},
                                     {"goodsImgPath", QStringLiteral("/upload/goods/%1.jpg").arg(i)},
                                     {"goodsImgDetailPath", QStringLiteral("/upload/goods/%1_d.jpg").arg(i)},
                                     {"goodsInPrice", 12.5},
                                     {"goodsOutPrice", 19.9},
                                     {"goodsInventory", 120},
                                     {"goodsSalesCount", 35},
                                     {"goodsType", 1},
                                     {"standard", QStringLiteral("500g/盒")},
                                     {"goodsProperty", QJsonValue::Null},
                                     {"firstCommission", "0.00"},
                                     {"secondCommission", "0.00"}});
        }
        const QJsonObject reply{{"code", "000000"},
                                {"datas", QJsonObject{{"goodsList", goods}}},
                                {"imgPrefix", "http://127.0.0.1:18080/img/"}};
        json = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }
    return json;
}

const QByteArray& reply() {
    static const QByteArray json = goodsReply();
    return json;
}

void BM_ReplyDecodeOnly(benchmark::State& state) {
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(reply());
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * reply().size());
}

void BM_ReplyDecodeAndMap(benchmark::State& state) {
    qsizetype records = 0;
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(reply());
        const QJsonObject datas = document.object().value(QStringLiteral("datas")).toObject();
        auto goods =
            Records::listFromJSON<PFHotGoodsModel>(datas.value(QStringLiteral("goodsList")).toArray());
        records = goods->size();
        benchmark::DoNotOptimize(goods);
    }
    state.SetBytesProcessed(state.iterations() * reply().size());
    state.counters["records"] = double(records);
}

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
        const QByteArray path = QDir(Paths::documents()).filePath("citys.db").toUtf8();
        if (sqlite3_open_v2(path.constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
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

// The least a look-up can cost: one prepared statement, stepped, every column read as text.
int rawRows(sqlite3* db, const char* sql, const QByteArray& value) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

void BM_RegionLookupByIdRawSqlite(benchmark::State& state) {
    const QByteArray id = regions().cityId.toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRows(regions().raw, "SELECT * FROM citys WHERE id=?", id));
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(rawRows(raw, "SELECT * FROM citys WHERE pid=?", "0000"));
        benchmark::DoNotOptimize(rawRows(raw, "SELECT * FROM citys WHERE pid=?", provinceId));
        benchmark::DoNotOptimize(rawRows(raw, "SELECT * FROM citys WHERE pid=?", cityId));
    }
}

BENCHMARK(BM_ReplyDecodeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyDecodeAndMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionLookupById)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionLookupByIdRawSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionPickerWheels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegionPickerWheelsRawSqlite)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's CPU time per iteration, in nanoseconds, for the ratios.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> cpuNs;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                cpuNs[run.run_name.function_name] =
                    run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.cpuNs;
    std::printf("\nreply of %.2f MB: decode and map %.2f ms, decode alone %.2f ms (CPU)\n",
                reply().size() / 1048576.0, t["BM_ReplyDecodeAndMap"] / 1e6, t["BM_ReplyDecodeOnly"] / 1e6);
    std::printf("RESULT replies: decode+map / decode alone %.2fx (goal <= 1.5x)\n",
                t["BM_ReplyDecodeAndMap"] / t["BM_ReplyDecodeOnly"]);
    std::printf("RESULT region database: look-up by id %.1f us (goal <= 20 us), %.2fx raw SQLite; "
                "picker wheels %.1f us, %.2fx raw SQLite\n",
                t["BM_RegionLookupById"] / 1e3, t["BM_RegionLookupById"] / t["BM_RegionLookupByIdRawSqlite"],
                t["BM_RegionPickerWheels"] / 1e3,
                t["BM_RegionPickerWheels"] / t["BM_RegionPickerWheelsRawSqlite"]);
    benchmark::Shutdown();
    return 0;
}
