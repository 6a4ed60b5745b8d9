// The start of a returning customer with the back-end answering, against the bare Qt window: the app
// started afresh many times, alternately with the bare window, on a profile a real session against
// the sample back-end left, once logged out and once logged in (a real log-in on the login screen),
// each run timed from the spawn to its idle with every reply of the start applied (AppStart.cpp says
// what that is). Beside them, the bare window sending the start's requests the app's way
// (BareWindowRequests.cpp): what the requests cost by themselves. Last, untimed, the frames the app's
// window presents from its start to idle, online and, beside them, on the same profile offline. The
// back-end is the one bench.sh started (VL_API_BASE and the other host variables name it,
// YL_BENCH_LOGIN the sample customer's number and the code it was given), on cores other than the one
// this comparison keeps to: its work is not the app's.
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
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>

namespace {

// One start of `program` awaiting `until` (none: the bare window's first frame).
Run startOnce(const std::string& program, const char* until) {
    if (until)
        qputenv("YL_BENCH_UNTIL", until);
    else
        qunsetenv("YL_BENCH_UNTIL");
    return runOnce(program);
}

// A returning customer's files: the guide seen and a community chosen, then one session of the app
// against the back-end until its home tab has loaded, kept its replies, pictures and image prefix,
// and closed. The logged-in profile is a copy of it in which a second session logged in.
void prepareProfiles(const std::string& app, const QString& loggedOut, const QString& loggedIn) {
    Paths::setRoot(loggedOut);
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setBool(kUDKeyBeenInstallApp, true);
    defaults.setString(kSelectdCommunityId, QStringLiteral("101"));
    defaults.setString(kSelectdCommunityName, QStringLiteral("桐泾花园"));
    defaults.synchronize();
    qputenv("YL_BENCH_ROOT", loggedOut.toLocal8Bit());
    startOnce(app, "session");

    readSettingsAsLeft();
    CacheManager& cache = CacheManager::sharedInstance();
    const auto banners = cache.getHomeViewBannerData();
    const auto goods = cache.getHomeViewHotSalesData();
    if (!banners || banners->isEmpty() || !goods || goods->isEmpty()) {
        std::fprintf(stderr, "the session left no home caches\n");
        std::exit(1);
    }
    qputenv("YL_BENCH_BANNERS", QByteArray::number(banners->size()));
    qputenv("YL_BENCH_GOODS", QByteArray::number(goods->size()));

    std::filesystem::copy(loggedOut.toStdString(), loggedIn.toStdString(),
                          std::filesystem::copy_options::recursive);
    qputenv("YL_BENCH_ROOT", loggedIn.toLocal8Bit());
    startOnce(app, "session-login");
}

// The frames the app's window presented in one start to `until`, counted from Qt's own log of its
// widgets' painting: each frame put on screen is one "Flushing <region> of <window>" line (a flush of
// nothing logs only its "Flushing top level" line). The log costs time, so these starts are not timed.
int framesPresented(const std::string& app, const char* until, const QProcessEnvironment& hosts) {
    QProcess start;
    QProcessEnvironment environment = hosts;
    environment.insert(QStringLiteral("YL_BENCH_UNTIL"), QString::fromLatin1(until));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting.info=true"));
    environment.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
    start.setProcessEnvironment(environment);
    start.setProcessChannelMode(QProcess::SeparateChannels);
    start.start(QString::fromStdString(app), {});
    if (!start.waitForFinished(60000) || start.exitStatus() != QProcess::NormalExit ||
        start.exitCode() != 0) {
        std::fprintf(stderr, "the start counted to %s did not end cleanly: %s\n", until,
                     start.readAllStandardError().right(2000).constData());
        std::exit(1);
    }
    int frames = 0;
    for (const QByteArray& line : start.readAllStandardError().split('\n')) {
        if (line.startsWith("qt.widgets.painting: Flushing ") && !line.contains("Flushing top level"))
            ++frames;
    }
    return frames;
}

// A port on the loopback that refuses every connection for as long as this process lives: bound,
// so that nothing else takes it, and never listened on.
int refusingPort() {
    const int bound = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bound < 0 || ::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(bound, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("a refusing port");
        std::exit(1);
    }
    return ntohs(address.sin_port);
}

} // namespace

int main(int argc, char** argv) {
    runAtNoon();
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const std::string bare = (dir + "/yl_bare_window").toStdString();
    const std::string bareRequests = (dir + "/yl_bare_window_requests").toStdString();
    const std::string yuelin = (dir + "/yl_app_start").toStdString();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VL_API_BASE") || qEnvironmentVariableIsEmpty("YL_BENCH_LOGIN")) {
        std::fprintf(stderr, "start the sample back-end first and name it (bench.sh does)\n");
        return 1;
    }
    // `--prepare DIR` only leaves the two profiles in DIR/out and DIR/in, for one start to be
    // profiled on its own against the same back-end.
    if (argc > 2 && std::string(argv[1]) == "--prepare") {
        const QString root = QString::fromLocal8Bit(argv[2]);
        prepareProfiles(yuelin, root + QStringLiteral("/out"), root + QStringLiteral("/in"));
        std::printf("export YL_BENCH_BANNERS=%s YL_BENCH_GOODS=%s  # YL_BENCH_ROOT=%s/out or /in, "
                    "YL_BENCH_UNTIL=online or online-chat\n",
                    qgetenv("YL_BENCH_BANNERS").constData(), qgetenv("YL_BENCH_GOODS").constData(), argv[2]);
        return 0;
    }
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    stayOnOneCore();

    QTemporaryDir root;
    const QString loggedOut = root.path() + QStringLiteral("/out");
    const QString loggedIn = root.path() + QStringLiteral("/in");
    prepareProfiles(yuelin, loggedOut, loggedIn);

    // One untimed start of each fills the system's file cache and leaves what a start keeps.
    startOnce(bare, nullptr);
    startOnce(bareRequests, nullptr);
    qputenv("YL_BENCH_ROOT", loggedOut.toLocal8Bit());
    startOnce(yuelin, "online");
    qputenv("YL_BENCH_ROOT", loggedIn.toLocal8Bit());
    startOnce(yuelin, "online-chat");
    std::vector<Run> bareRuns, bareRequestsRuns, onlineRuns, loggedInRuns;
    for (int i = 0; i < runs; ++i) {
        bareRuns.push_back(startOnce(bare, nullptr));
        bareRequestsRuns.push_back(startOnce(bareRequests, nullptr));
        qputenv("YL_BENCH_ROOT", loggedOut.toLocal8Bit());
        onlineRuns.push_back(startOnce(yuelin, "online"));
        qputenv("YL_BENCH_ROOT", loggedIn.toLocal8Bit());
        loggedInRuns.push_back(startOnce(yuelin, "online-chat"));
    }
    // The frames of the logged-out profile's start online, then of the same start with every host
    // refusing at once, as the offline start has it; the median of five starts each.
    constexpr int kCounted = 5;
    qputenv("YL_BENCH_ROOT", loggedOut.toLocal8Bit());
    const QProcessEnvironment answering = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment refusing = answering;
    const QString refused = QStringLiteral("127.0.0.1:%1").arg(refusingPort());
    refusing.insert(QStringLiteral("VL_API_BASE"), QStringLiteral("http://") + refused);
    refusing.insert(QStringLiteral("VL_WEB_BASE"), QStringLiteral("http://") + refused);
    refusing.insert(QStringLiteral("VL_IMAGE_BASE"), QStringLiteral("http://%1/img/").arg(refused));
    refusing.insert(QStringLiteral("VL_CHAT_HOST"), refused);
    std::vector<double> onlineFrames, offlineFrames;
    for (int i = 0; i < kCounted; ++i) {
        onlineFrames.push_back(framesPresented(yuelin, "online", answering));
        offlineFrames.push_back(framesPresented(yuelin, "idle", refusing));
    }

    const Run b = medians(bareRuns), r = medians(bareRequestsRuns), o = medians(onlineRuns),
              l = medians(loggedInRuns);
    std::printf("start of a returning customer, back-end answering, median of %d runs each (offscreen)\n",
                runs);
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "bare Qt", b.wallMs, b.cpuMs,
                b.maxRssMiB);
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "bare Qt, its requests",
                r.wallMs, r.cpuMs, r.maxRssMiB);
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "app online, idle", o.wallMs,
                o.cpuMs, o.maxRssMiB);
    std::printf("  %-22s wall %8.1f ms   cpu %8.1f ms   peak RSS %7.1f MiB\n", "app logged in, idle",
                l.wallMs, l.cpuMs, l.maxRssMiB);
    std::printf(
        "  frames presented from the start to idle, median of %d starts each: online %.0f, offline %.0f "
        "(the same profile, every host refusing)\n",
        kCounted, median(onlineFrames), median(offlineFrames));
    figure("start online: idle / bare window (CPU)", o.cpuMs / b.cpuMs, "x", "<= 1.4");
    figure("start online: idle / bare window (wall)", o.wallMs / b.wallMs, "x");
    figure("start online: peak RSS idle - bare", o.maxRssMiB - b.maxRssMiB, "MiB", "<= 9");
    figure("start online: bare window sending the start's requests / bare window (CPU)", r.cpuMs / b.cpuMs,
           "x");
    figure("start online: idle / bare window sending the start's requests (CPU)", o.cpuMs / r.cpuMs, "x");
    figure("start online: frames presented to idle", median(onlineFrames), "frames");
    figure("start online: frames presented to idle, the same start offline", median(offlineFrames), "frames");
    figure("start logged in: idle / bare window (CPU)", l.cpuMs / b.cpuMs, "x", "<= 1.5");
    figure("start logged in: idle / bare window (wall)", l.wallMs / b.wallMs, "x");
    figure("start logged in: peak RSS idle - bare", l.maxRssMiB - b.maxRssMiB, "MiB");
    return 0;
}
