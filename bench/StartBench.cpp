// Cold start of a returning customer's app against the bare Qt window: each program is started
// afresh many times, alternately, and timed from the spawn to its exit: the bare window at its first
// painted frame, the app once at its home tab's first painted frame (drawn from its caches) and once
// when it is idle after it (AppStart.cpp says what that is). Medians of wall and CPU time and the
// peak resident set; the ratios last. Both run on the platform QT_QPA_PLATFORM names: offscreen
// unless it is set, or a display (bench.sh runs the comparison a second time on xcb under Xvfb).
#include "Figures.h"
#include "OneCore.h"
#include "SettingsAsLeft.h"
#include "StartRuns.h"
#include "core/CacheManager.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <vector>

extern char** environ;

namespace {

// What a returning customer has on disk, made by a real session: the guide seen and a community
// chosen, then the app started against the sample back-end until its home tab has loaded, kept the
// replies in its caches, the image prefix in its settings and the pictures on disk, and closed. The
// back-end is then stopped: the timed starts run offline, so that its work on the bench's core
// never counts as the app's, and the home tab's requests are refused at once.
struct Profile {
    int banners = 0;
    int goods = 0;
    int pictures = 0;
};

// The back-end runs as a process of its own: a child's peak resident set starts from its parent's
// at the spawn, so this process must stay smaller than the programs it times.
Profile runSession(const std::string& app, const QString& root) {
    QTemporaryDir data;
    QProcess server;
    server.start(QStringLiteral(YL_DEVSERVER_BINARY),
                 {"--port", "0", "--chat-port", "0", "--data", data.path()});
    QByteArray lines;
    while (lines.count('\n') < 2 && server.waitForReadyRead(10000))
        lines += server.readAllStandardOutput();
    const QRegularExpressionMatch ports =
        QRegularExpression(QStringLiteral("listening on 127.0.0.1:(\\d+)\n.*chat on 127.0.0.1:(\\d+)"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(QString::fromUtf8(lines));
    if (!ports.hasMatch()) {
        std::fprintf(stderr, "the sample back-end did not start: %s\n", lines.constData());
        std::exit(1);
    }
    const QByteArray base = "http://127.0.0.1:" + ports.captured(1).toUtf8();
    qputenv("VL_API_BASE", base);
    qputenv("VL_WEB_BASE", base);
    qputenv("VL_IMAGE_BASE", base + "/img/");
    qputenv("VL_CHAT_HOST", "127.0.0.1:" + ports.captured(2).toUtf8());

    Paths::setRoot(root);
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(kUDKeyBeenInstallApp, true);
    defaults.setString(kSelectdCommunityId, QStringLiteral("101"));
    defaults.setString(kSelectdCommunityName, QStringLiteral("桐泾花园"));
    defaults.synchronize();
    qputenv("YL_BENCH_ROOT", root.toLocal8Bit());
    qputenv("YL_BENCH_UNTIL", "session");
    runOnce(app);
    qunsetenv("YL_BENCH_UNTIL");
    server.terminate();
    server.waitForFinished(10000);

    // Read back as the app reads them; the settings as the app left them, not as this process last
    // had them.
    readSettingsAsLeft();
    CacheManager& cache = CacheManager::sharedInstance();
    const auto banners = cache.getHomeViewBannerData();
    const auto goods = cache.getHomeViewHotSalesData();
    Profile profile;
    profile.banners = banners ? int(banners->size()) : 0;
    profile.goods = goods ? int(goods->size()) : 0;
    profile.pictures = int(QDir(Paths::caches() + QStringLiteral("/images")).entryList(QDir::Files).size());
    if (profile.banners == 0 || profile.goods == 0 || profile.pictures == 0 ||
        UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix).isEmpty()) {
        std::fprintf(stderr, "the session left no home caches, pictures or image prefix\n");
        std::exit(1);
    }
    qputenv("YL_BENCH_BANNERS", QByteArray::number(profile.banners));
    qputenv("YL_BENCH_GOODS", QByteArray::number(profile.goods));
    return profile;
}

} // namespace

int main(int argc, char** argv) {
    runAtNoon();
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const std::string bare = (dir + "/yl_bare_window").toStdString();
    const std::string yuelin = (dir + "/yl_app_start").toStdString();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // `--prepare DIR` only leaves a returning customer's files in DIR and prints the environment a
    // single start of the app needs, so that one start can be profiled on its own.
    if (argc > 2 && std::string(argv[1]) == "--prepare") {
        const Profile profile = runSession(yuelin, QString::fromLocal8Bit(argv[2]));
        std::printf("export YL_BENCH_ROOT=%s YL_BENCH_BANNERS=%d YL_BENCH_GOODS=%d VL_API_BASE=%s "
                    "VL_IMAGE_BASE=%s VL_CHAT_HOST=%s TZ=%s  # YL_BENCH_UNTIL=idle for the idle start\n",
                    argv[2], profile.banners, profile.goods, qgetenv("VL_API_BASE").constData(),
                    qgetenv("VL_IMAGE_BASE").constData(), qgetenv("VL_CHAT_HOST").constData(),
                    qgetenv("TZ").constData());
        return 0;
    }
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    stayOnOneCore();

    QTemporaryDir root;
    const Profile profile = runSession(yuelin, root.path());
    std::printf("profile of one session: %d banners, %d goods, %d pictures on disk\n", profile.banners,
                profile.goods, profile.pictures);

    // One untimed start of each fills the system's file cache, as the second launch of a day.
    runOnce(bare);
    runOnce(yuelin);
    std::vector<Run> bareRuns, frameRuns, idleRuns;
    for (int i = 0; i < runs; ++i) {
        bareRuns.push_back(runOnce(bare));
        qputenv("YL_BENCH_UNTIL", "frame");
        frameRuns.push_back(runOnce(yuelin));
        qputenv("YL_BENCH_UNTIL", "idle");
        idleRuns.push_back(runOnce(yuelin));
    }
    const Run b = medians(bareRuns), f = medians(frameRuns), i = medians(idleRuns);
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::printf("cold start of a returning customer, median of %d runs each (%s, offline)\n", runs,
                platform.constData());
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "bare Qt", b.wallMs, b.cpuMs,
                b.maxRssMiB);
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "app, home tab painted",
                f.wallMs, f.cpuMs, f.maxRssMiB);
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "app, idle", i.wallMs, i.cpuMs,
                i.maxRssMiB);
    // Offscreen the figures keep their names; on a display they say so.
    const std::string start =
        platform == "offscreen" ? "start" : "start on a display (" + platform.toStdString() + ")";
    const auto name = [&start](const char* what) { return (start + ": " + what); };
    figure(name("home tab painted / bare window (wall)").c_str(), f.wallMs / b.wallMs, "x", "<= 1.2");
    figure(name("home tab painted / bare window (CPU)").c_str(), f.cpuMs / b.cpuMs, "x");
    figure(name("idle / bare window (wall)").c_str(), i.wallMs / b.wallMs, "x", "<= 1.3");
    figure(name("idle / bare window (CPU)").c_str(), i.cpuMs / b.cpuMs, "x");
    figure(name("peak RSS at the first frame - bare").c_str(), f.maxRssMiB - b.maxRssMiB, "MiB", "<= 8");
    figure(name("peak RSS idle - bare").c_str(), i.maxRssMiB - b.maxRssMiB, "MiB", "<= 8");
    return 0;
}
