// Replies, measured against their yardstick in the same loop: the store tab's goods, the home tab's
// hot goods and the store order list, each a reply of 10 KB, 100 KB, 1 MB and 10 MB read by its
// endpoint's own reading into records, against decoding it alone with QJsonDocument; decoding with
// QJsonDocument and then mapping is measured beside them, as the way replies were read before. The
// process's heap is set up as the app's. The ratios are printed last.
#include "Figures.h"
#include "MedianReporter.h"
#include "api/NetworkManager.h"
#include "models/FlashPurchaseFirstModel.h"
#include "models/PFHotGoodsModel.h"
#include "models/ReplyDecoder.h"
#include "models/VLSuperOrder.h"
#include "platform/ProcessSetup.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kReplySizes[] = {10 * 1024, 100 * 1024, 1024 * 1024, 10 * 1024 * 1024};

// The list replies measured, each read the way its endpoint reads it.
enum ListKind { kStoreGoods, kHotGoods, kStoreOrders, kListKinds };
constexpr const char* kListNames[] = {"store tab's goods", "hot goods", "store order list"};

// A goods entry as the sample back-end writes it.
QJsonObject goodsEntry(int i) {
    return QJsonObject{
        {"id", 100000 + i},
        {"shopId", 7},
        {"firstId", 3},
        {"secondId", 31 + i % 4},
        {"goodsName", QStringLiteral("新鲜有机蔬菜礼盒 第%1号").arg(i)},
        {"goodsImgPath", QStringLiteral("goods/%1.png").arg(100000 + i)},
        {"goodsImgDetailPath", i % 3 ? QStringLiteral("goods/%1d.png").arg(100000 + i) : QString()},
        {"goodsOutPrice", 19.9 + i % 5},
        {"goodsInventory", 120 - i % 100},
        {"goodsProperty", i % 7 ? "1" : "3"},
        {"standard", QStringLiteral("500g/盒")}};
}

// A store order as the sample back-end writes it in its order lists, with three lines.
QJsonObject storeOrderEntry(int i) {
    QJsonArray lines;
    for (int k = 0; k < 3; ++k) {
        const int goods = 100000 + (i * 3 + k) % 400;
        lines.append(QJsonObject{{"id", goods},
                                 {"number", 1 + k},
                                 {"costPrice", 12.5},
                                 {"costTotal", 12.5 * (1 + k)},
                                 {"name", QStringLiteral("新鲜有机蔬菜礼盒 第%1号").arg(goods - 100000)},
                                 {"attachmentPath", QStringLiteral("goods/%1.png").arg(goods)}});
    }
    return QJsonObject{{"id", 5000 + i},
                       {"orderNo", QStringLiteral("S20260101%1").arg(5000 + i, 6, 10, QLatin1Char('0'))},
                       {"state", 1 + i % 4},
                       {"comeTime", "2026-01-01 10:30:00"},
                       {"amount", 37.5},
                       {"goodsTotal", 6},
                       {"couponMoney", 0},
                       {"remark", ""},
                       {"sendDescription", "尽快送达"},
                       {"contacts", "李雷"},
                       {"contactPhone", "13800000000"},
                       {"address", "桐泾花园"},
                       {"addressDetail", QStringLiteral("%1幢%2室").arg(i % 30 + 1).arg(i % 600 + 101)},
                       {"expiredTime", i % 4 ? 0 : 15},
                       {"shopPhone", "0512-66668888"},
                       {"detailList", lines}};
}

// A list reply as the sample back-end sends it, its list grown ten entries at a time to at least
// `bytes`. Compact JSON writes an array as its entries joined by commas, so the reply is put
// together from the entries' own texts instead of being written anew as it grows.
QByteArray listReply(ListKind kind, qsizetype bytes) {
    QJsonObject datas;
    if (kind == kStoreGoods) {
        QJsonArray seconds;
        for (int i = 0; i < 4; ++i)
            seconds.append(QJsonObject{{"firstId", 3},
                                       {"firstName", "蔬菜"},
                                       {"secondId", 31 + i},
                                       {"secondName", QStringLiteral("叶菜%1").arg(i)},
                                       {"shopId", 7},
                                       {"displayIndex", i},
                                       {"type", 2}});
        datas.insert("secondCategoryList", seconds);
    }
    const char* key = kind == kStoreGoods ? "goodsList" : kind == kHotGoods ? "hotGoodsList" : "orderList";
    datas.insert(key, QJsonArray());
    const QJsonObject frame{{"code", "000000"},
                            {"datas", datas},
                            {"imgPrefix", "http://127.0.0.1:18080/img/"},
                            {"message", "成功"}};
    const QByteArray empty = QJsonDocument(frame).toJson(QJsonDocument::Compact);
    const qsizetype list = empty.indexOf(QByteArray("\"") + key + "\":[]") + qsizetype(std::strlen(key)) + 4;
    QByteArray json = empty.left(list);
    for (int i = 0; json.size() + empty.size() - list < bytes;) {
        for (int k = 0; k < 10; ++k, ++i) {
            if (i > 0)
                json += ',';
            const QJsonObject entry = kind == kStoreOrders ? storeOrderEntry(i) : goodsEntry(i);
            json += QJsonDocument(entry).toJson(QJsonDocument::Compact);
        }
    }
    return json + empty.mid(list);
}

const QByteArray& reply(ListKind kind, int bytes) {
    static std::map<std::pair<int, int>, QByteArray> replies;
    auto& json = replies[{int(kind), bytes}];
    if (json.isEmpty())
        json = listReply(kind, qsizetype(bytes));
    return json;
}

// What the endpoint makes of a reply's text: the reply without its lists, and the lists' records
// (the store tab's goods reply has its second categories beside the goods). Each goes through the
// endpoint's own declaration of where its lists lie and of what records.
template <class T, class... More>
qsizetype readThroughEndpoint(const Records::ListReply<T, More...>& list, const QByteArray& json) {
    QJsonParseError error;
    auto read = list.read(json, error);
    benchmark::DoNotOptimize(read.reply);
    benchmark::DoNotOptimize(read.more);
    return read.list ? read.list->size() : -1;
}

qsizetype readAsEndpoint(ListKind kind, const QByteArray& json) {
    switch (kind) {
    case kStoreGoods:
        return readThroughEndpoint(NetworkManager::kCategoryGoodsList, json);
    case kHotGoods:
        return readThroughEndpoint(NetworkManager::kHotSaleGoodsList, json);
    default:
        return readThroughEndpoint(NetworkManager::kStoreOrderList, json);
    }
}

// The same records through a QJsonDocument and the mapper over it, as replies were read before;
// the store tab mapped its second categories, under `categoriesKey`, from the same document.
template <class T>
qsizetype readThroughDocument(const QByteArray& json, const char* key, const char* categoriesKey = nullptr) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonObject datas = document.object().value(QStringLiteral("datas")).toObject();
    auto list = Records::listFromJSON<T>(datas.value(QLatin1String(key)).toArray());
    if (categoriesKey) {
        auto categories = Records::listFromJSON<FlashPurchaseFirstModel>(
            datas.value(QLatin1String(categoriesKey)).toArray());
        benchmark::DoNotOptimize(categories);
    }
    return list->size();
}

qsizetype readAsBefore(ListKind kind, const QByteArray& json) {
    switch (kind) {
    case kStoreGoods:
        return readThroughDocument<PFHotGoodsModel>(json, "goodsList", "secondCategoryList");
    case kHotGoods:
        return readThroughDocument<PFHotGoodsModel>(json, "hotGoodsList");
    default:
        return readThroughDocument<VLSuperOrder>(json, "orderList");
    }
}

// The thread's CPU time, in nanoseconds.
double cpuNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// glibc puts the small blocks a reply's records free on lists of their own and merges them into
// free memory only at the next large request, whoever makes it: without this, whichever way ran
// next would pay for the blocks the other freed. Each way pays for its own, as the app pays for
// them at its next large request.
void settleFreedBlocks() {
    void* large = std::malloc(4096);
    benchmark::DoNotOptimize(large);
    std::free(large);
}

// The three ways of reading the same reply, interleaved in the same loop a batch at a time: the
// endpoint into records, the QJsonDocument yardstick, and the document then mapped. The core's
// speed moves by a third from second to second here, so the ways must share every moment, not
// each have a run of its own; a batch is about a megabyte of reply (a hundred at 10 KB), long
// enough that reading the clock does not count, and the ways take turns at going first. Each
// way is read once before the loop, so none pays for a buffer touched for the first time, and
// each frees what it made within its own time. Arguments: the list kind and the reply's size.
enum Way { kRecords, kDocument, kDocumentThenMap, kWays };

void BM_ReplyWays(benchmark::State& state) {
    const auto kind = ListKind(state.range(0));
    const QByteArray& json = reply(kind, int(state.range(1)));
    const int batch = std::max(1, int((1024 * 1024) / json.size()));
    auto read = [&](int way) {
        switch (way) {
        case kRecords:
            benchmark::DoNotOptimize(readAsEndpoint(kind, json));
            break;
        case kDocument: {
            QJsonDocument document = QJsonDocument::fromJson(json);
            benchmark::DoNotOptimize(document);
            break;
        }
        default:
            benchmark::DoNotOptimize(readAsBefore(kind, json));
        }
    };
    const qsizetype records = readAsEndpoint(kind, json);
    if (records != readAsBefore(kind, json)) {
        state.SkipWithError("the endpoint read other records than the document gives");
        return;
    }
    for (int way = 0; way < kWays; ++way)
        read(way);
    settleFreedBlocks();
    double spent[kWays] = {};
    int first = 0;
    for (auto _ : state) {
        for (int turn = 0; turn < kWays; ++turn) {
            const int way = (first + turn) % kWays;
            const double start = cpuNanoseconds();
            for (int i = 0; i < batch; ++i)
                read(way);
            settleFreedBlocks();
            spent[way] += cpuNanoseconds() - start;
        }
        first = (first + 1) % kWays;
    }
    const double reads = double(state.iterations()) * batch;
    state.SetBytesProcessed(int64_t(reads) * json.size());
    state.counters["records"] = double(records);
    state.counters["records_ns"] = spent[kRecords] / reads;
    state.counters["document_ns"] = spent[kDocument] / reads;
    state.counters["then_map_ns"] = spent[kDocumentThenMap] / reads;
    state.counters["records_ratio"] = spent[kRecords] / spent[kDocument];
    state.counters["then_map_ratio"] = spent[kDocumentThenMap] / spent[kDocument];
}

// A 10 MB reply's turn takes a third of a second: its runs are longer, so that its ratio is not
// that of two turns.
constexpr int kLargestReply = 10 * 1024 * 1024;

void replySizes(benchmark::internal::Benchmark* benchmark, bool largest) {
    for (int kind = 0; kind < kListKinds; ++kind) {
        for (int bytes : kReplySizes) {
            if ((bytes == kLargestReply) == largest)
                benchmark->Args({kind, bytes});
        }
    }
}

BENCHMARK(BM_ReplyWays)
    ->Apply([](benchmark::internal::Benchmark* benchmark) { replySizes(benchmark, false); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplyWays)
    ->Apply([](benchmark::internal::Benchmark* benchmark) { replySizes(benchmark, true); })
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The app's heap, as its main() sets it up.
    reserveStartHeap();
    QCoreApplication app(argc, argv);
    MedianReporter t;
    runBenchmarks(argc, argv, t);
    std::printf("\n");
    for (int kind = 0; kind < kListKinds; ++kind) {
        for (int bytes : kReplySizes) {
            auto counter = [&](const char* name) { return t.counter("BM_ReplyWays", kind, bytes, name); };
            std::printf(
                "%s, reply of %.2f MB: read by the endpoint into records %.3f ms, QJsonDocument alone "
                "%.3f ms, QJsonDocument then map %.3f ms (CPU)\n",
                kListNames[kind], reply(ListKind(kind), bytes).size() / 1048576.0,
                counter("records_ns") / 1e6, counter("document_ns") / 1e6, counter("then_map_ns") / 1e6);
            const std::string name = std::string("replies, ") + kListNames[kind] + " " +
                                     (bytes >= 1024 * 1024 ? std::to_string(bytes / (1024 * 1024)) + " MB"
                                                           : std::to_string(bytes / 1024) + " KB");
            figure((name + ": records / QJsonDocument").c_str(), counter("records_ratio"), "x", "<= 0.8");
            figure((name + ": QJsonDocument then map / QJsonDocument").c_str(), counter("then_map_ratio"),
                   "x");
        }
    }
    benchmark::Shutdown();
    return 0;
}
