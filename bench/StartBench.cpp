// Cold start of the app against the bare Qt window: each program is started afresh many times,
// alternately, and timed from the spawn to its exit at its first painted frame: the bare window's
// label, the app's home tab drawn from its caches. Medians of wall
// and CPU time and the peak resident set of both; the ratios last.
#include "OneCore.h"
#include "core/CacheManager.h"
#include "core/DatabaseManager.h"
#include "core/UserDefaultsKeys.h"
#include "models/HomeServiceCategoryModel.h"
#include "models/HomeViewActivityModel.h"
#include "models/HomeViewBannerModel.h"
#include "models/HomeViewCakeFlowerModel.h"
#include "models/PFHotGoodsModel.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace {

struct Run {
    double wallMs;
    double cpuMs;
    double maxRssMiB;
};

double nowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

Run runOnce(const std::string& program) {
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const double start = nowMs();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double wall = nowMs() - start;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not end cleanly at the frame awaited\n", program.c_str());
        std::exit(1);
    }
    const double cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {wall, cpu, usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// What a returning customer has on disk: the guide seen, a community chosen, the region database in
// place and the home tab's caches written by the last run, read back here so that a run never
// measures an empty home tab.
constexpr int kBanners = 4;
constexpr int kGoods = 6;

void fillCaches() {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(kUDKeyBeenInstallApp, true);
    defaults.setString(kSelectdCommunityId, QStringLiteral("101"));
    defaults.setString(kSelectdCommunityName, QStringLiteral("阳光花园"));
    defaults.synchronize();
    DatabaseManager::sharedInstance();
    CacheManager& cache = CacheManager::sharedInstance();

    auto shop = Records::fromJSON<HomeViewCakeFlowerModel>(QJsonObject{{"id", 11},
                                                                       {"name", "阳光花园便利店"},
                                                                       {"shopType", "1"},
                                                                       {"startTime", "00:00"},
                                                                       {"endTime", "24:00"}});
    auto banners = makeRecordList<HomeViewBannerModel>();
    auto categories = makeRecordList<HomeServiceCategoryModel>();
    auto shops = makeRecordList<HomeViewCakeFlowerModel>();
    auto activities = makeRecordList<HomeViewActivityModel>();
    auto goods = makeRecordList<PFHotGoodsModel>();
    for (int i = 0; i < kBanners; ++i)
        banners->append(Records::fromJSON<HomeViewBannerModel>(
            QJsonObject{{"id", i}, {"imgPath", QStringLiteral("/banner/%1.jpg").arg(i)}}));
    const char* const names[] = {"家政保洁", "家电维修", "管道疏通", "开锁换锁",
                                 "搬家服务", "洗衣洗鞋", "月嫂育儿", "更多服务"};
    for (int i = 0; i < 8; ++i)
        categories->append(Records::fromJSON<HomeServiceCategoryModel>(
            QJsonObject{{"id", 100 + i}, {"name", names[i]}, {"attachmentPath", "/category/1.png"}}));
    for (int i = 0; i < 2; ++i)
        shops->append(
            Records::fromJSON<HomeViewCakeFlowerModel>(QJsonObject{{"id", 20 + i},
                                                                   {"name", i ? "花语鲜花" : "甜心蛋糕"},
                                                                   {"shopType", QString::number(2 + i)},
                                                                   {"startTime", "00:00"},
                                                                   {"endTime", "24:00"},
                                                                   {"logoAttachmentPath", "/shop/1.png"}}));
    for (int i = 0; i < 2; ++i)
        activities->append(
            Records::fromJSON<HomeViewActivityModel>(QJsonObject{{"id", 30 + i},
                                                                 {"title", "周末特惠"},
                                                                 {"attachmentPath", "/activity/1.jpg"},
                                                                 {"linkUrl", "http://127.0.0.1/a"}}));
    for (int i = 0; i < kGoods; ++i)
        goods->append(Records::fromJSON<PFHotGoodsModel>(
            QJsonObject{{"id", i},
                        {"goodsName", QStringLiteral("有机蔬菜礼盒 %1").arg(i)},
                        {"goodsOutPrice", 19.9},
                        {"goodsImgPath", "/goods/1.jpg"}}));
    const bool written = cache.savePFShopInformation(shop) && cache.homeViewBannerData(banners) &&
                         cache.homeViewCategoryData(categories) && cache.homeViewFlowerData(shops) &&
                         cache.homeViewActivityData(activities) && cache.homeViewHotSaleGoodsData(goods);
    const auto readBack = [](const auto& list) { return list ? int(list->size()) : -1; };
    if (!written || readBack(cache.getHomeViewBannerData()) != kBanners ||
        readBack(cache.getHomeViewCategoryData()) != 8 ||
        readBack(cache.getHomeViewFlowerAndCakeData()) != 2 ||
        readBack(cache.getHomeViewActivityData()) != 2 ||
        readBack(cache.getHomeViewHotSalesData()) != kGoods || !cache.getPFShopInformation()) {
        std::fprintf(stderr, "the home caches were not written\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const std::string bare = (dir + "/yl_bare_window").toStdString();
    const std::string yuelin = (dir + "/yl_app_start").toStdString();
    // `--prepare DIR` only writes a returning customer's files into DIR and prints the environment a
    // single start of the app needs, so that one start can be profiled on its own.
    if (argc > 2 && std::string(argv[1]) == "--prepare") {
        Paths::setRoot(QString::fromLocal8Bit(argv[2]));
        fillCaches();
        std::printf("export YL_BENCH_ROOT=%s YL_BENCH_BANNERS=%d YL_BENCH_GOODS=%d\n", argv[2], kBanners,
                    kGoods);
        return 0;
    }
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    stayOnOneCore();

    QTemporaryDir root;
    Paths::setRoot(root.path());
    fillCaches();
    qputenv("YL_BENCH_ROOT", root.path().toLocal8Bit());
    qputenv("YL_BENCH_BANNERS", QByteArray::number(kBanners));
    qputenv("YL_BENCH_GOODS", QByteArray::number(kGoods));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // One untimed start of each fills the system's file cache, as the second launch of a day.
    runOnce(bare);
    runOnce(yuelin);
    std::vector<double> bareWall, bareCpu, bareRss, appWall, appCpu, appRss;
    for (int i = 0; i < runs; ++i) {
        const Run b = runOnce(bare);
        const Run a = runOnce(yuelin);
        bareWall.push_back(b.wallMs);
        bareCpu.push_back(b.cpuMs);
        bareRss.push_back(b.maxRssMiB);
        appWall.push_back(a.wallMs);
        appCpu.push_back(a.cpuMs);
        appRss.push_back(a.maxRssMiB);
    }
    const double bw = median(bareWall), bc = median(bareCpu), br = median(bareRss);
    const double aw = median(appWall), ac = median(appCpu), ar = median(appRss);
    std::printf("cold start to the first frame (the app: its home tab from the caches), median of %d runs "
                "each (offscreen)\n",
                runs);
    std::printf("  %-12s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "bare Qt", bw, bc, br);
    std::printf("  %-12s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "app", aw, ac, ar);
    std::printf("RESULT cold start: app/bare wall %.2fx, cpu %.2fx (goal <= 1.3x wall); "
                "peak RSS app - bare %+.1f MiB (goal <= +12 MiB)\n",
                aw / bw, ac / bc, ar - br);
    return 0;
}
