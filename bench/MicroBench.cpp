// Replies, measured with Google Benchmark against their yardstick in the same run: reading a goods
// reply of 10 KB, 100 KB, 1 MB and 10 MB straight into its records, against decoding it alone with
// QJsonDocument; decoding with QJsonDocument and then mapping is measured beside them, as the way
// replies were read before. The ratios are printed last.
#include "Figures.h"
#include "MedianReporter.h"
#include "models/PFHotGoodsModel.h"
#include "models/ReplyDecoder.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kReplySizes[] = {10 * 1024, 100 * 1024, 1024 * 1024, 10 * 1024 * 1024};

QJsonObject goodsEntry(int i) {
    return QJsonObject{{"id", i},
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
                       {"secondCommission", "0.00"}};
}

// A goods list of the store as the server sends it, grown ten goods at a time to at least
// `bytes`. Compact JSON writes an array as its entries joined by commas, so the reply is put
// together from the entries' own texts instead of being written anew as it grows.
QByteArray goodsReply(qsizetype bytes) {
    const QJsonObject frame{{"code", "000000"},
                            {"datas", QJsonObject{{"goodsList", QJsonArray()}}},
                            {"imgPrefix", "http://127.0.0.1:18080/img/"}};
    const QByteArray empty = QJsonDocument(frame).toJson(QJsonDocument::Compact);
    const qsizetype list = empty.indexOf("[]") + 1;
    QByteArray json = empty.left(list);
    for (int i = 0; json.size() + empty.size() - list < bytes;) {
        for (int k = 0; k < 10; ++k, ++i) {
            if (i > 0)
                json += ',';
            json += QJsonDocument(goodsEntry(i)).toJson(QJsonDocument::Compact);
        }
    }
    return json + empty.mid(list);
}

const QByteArray& reply(int bytes) {
    static std::map<int, QByteArray> replies;
    auto& json = replies[bytes];
    if (json.isEmpty())
        json = goodsReply(qsizetype(bytes));
    return json;
}

void BM_ReplyDecodeOnly(benchmark::State& state) {
    const QByteArray& json = reply(int(state.range(0)));
    for (auto _ : state) {
        QJsonDocument document = QJsonDocument::fromJson(json);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

// The records, as the app reads a reply now: parsed once, straight into them.
void BM_ReplyDecodeAndMap(benchmark::State& state) {
    const QByteArray& json = reply(int(state.range(0)));
    qsizetype records = 0;
    for (auto _ : state) {
        auto goods = Records::listFromReply<PFHotGoodsModel>(json, {"datas", "goodsList"});
        records = (*goods)->size();
        benchmark::DoNotOptimize(goods);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["records"] = double(records);
}

// The same records through a QJsonDocument and the mapper over it.
void BM_ReplyDocumentThenMap(benchmark::State& state) {
    const QByteArray& json = reply(int(state.range(0)));
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        const QJsonObject datas = document.object().value(QStringLiteral("datas")).toObject();
        auto goods =
            Records::listFromJSON<PFHotGoodsModel>(datas.value(QStringLiteral("goodsList")).toArray());
        benchmark::DoNotOptimize(goods);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

void replySizes(benchmark::internal::Benchmark* benchmark) {
    for (int bytes : kReplySizes)
        benchmark->Arg(bytes);
}

BENCHMARK(BM_ReplyDecodeOnly)->Apply(replySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplyDecodeAndMap)->Apply(replySizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReplyDocumentThenMap)->Apply(replySizes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    MedianReporter t;
    runBenchmarks(argc, argv, t);
    std::printf("\n");
    for (int bytes : kReplySizes) {
        const double mapped = t.ns("BM_ReplyDecodeAndMap", bytes);
        const double alone = t.ns("BM_ReplyDecodeOnly", bytes);
        const double before = t.ns("BM_ReplyDocumentThenMap", bytes);
        std::printf("reply of %.2f MB: read into records %.3f ms, QJsonDocument alone %.3f ms, QJsonDocument "
                    "then map %.3f ms (CPU)\n",
                    reply(bytes).size() / 1048576.0, mapped / 1e6, alone / 1e6, before / 1e6);
        const std::string size = bytes >= 1024 * 1024 ? std::to_string(bytes / (1024 * 1024)) + " MB"
                                                      : std::to_string(bytes / 1024) + " KB";
        figure(("replies " + size + ": records / QJsonDocument").c_str(), mapped / alone, "x", "<= 0.8");
        figure(("replies " + size + ": QJsonDocument then map / QJsonDocument").c_str(), before / alone, "x");
    }
    benchmark::Shutdown();
    return 0;
}
