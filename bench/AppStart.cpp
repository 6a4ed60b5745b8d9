// The app as main() starts it, ended at the point of its start that a run awaits (YL_BENCH_UNTIL):
// - "frame" (the default): its home tab has painted the records a session left in the caches;
// - "idle": after that frame, the work queued behind it is done as well: every picture of the home
//   tab is shown and no request to the server is waiting for its answer, with nothing else left in
//   the event loop;
// - "session": the home tab has loaded from the server, kept its replies and pictures and the
//   image prefix, and is idle as above; the app then quits as a customer closes it, leaving its
//   files as a returning customer has them.
// Online (the back-end answering, OnlineStartBench.cpp), two more:
// - "online": idle as above, and every reply of the start applied as well: the home tab refreshed
//   from the server, its page at rest again after the refresh header's closing, and the tab bar
//   showing the server's icons;
// - "online-chat": that, logged in, with the chat connected;
// - "session-login" prepares the profile of a customer logged in: a session as above, then the log-in
//   on the login screen with the number and code of YL_BENCH_LOGIN ("PHONE CODE"), waited for until
//   the chat is connected.
#include "FirstPaint.h"
#include "OnlineStartDone.h"
#include "api/NetworkManager.h"
#include "app/AppDelegateFactory.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Application.h"
#include "platform/Paths.h"
#include "platform/ProcessSetup.h"
#include "platform/UserDefaults.h"
#include "shopping/HomeViewController.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QThread>

namespace {

// The home tab that holds `widget`, or null.
HomeViewController* homeTabOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* home = qobject_cast<HomeViewController*>(w))
            return home;
    }
    return nullptr;
}

// Whether every label of the home tab given a picture's URL shows that picture rather than its
// placeholder; `pictures`, when given, counts such labels. Asked each time the event loop is about
// to wait, which online is hundreds of times: what the run pays for it is not the app's, so a label
// is looked at as cheaply as it can be, its placeholder first.
bool picturesShown(HomeViewController* home, int* pictures = nullptr) {
    const auto isPicture = [](const QLabel* label) {
        const QString url = label->property("yl_imageUrl").toString();
        return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://"));
    };
    if (pictures)
        *pictures = 0;
    for (QLabel* label : home->findChildren<QLabel*>()) {
        const bool waiting = !label->property("yl_placeholder").toString().isEmpty();
        if (!waiting && !pictures)
            continue;
        if (!isPicture(label))
            continue;
        if (waiting)
            return false;
        ++*pictures;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    reserveStartHeap();
    prepareProcess();
    QApplication qtApp(argc, argv);
    // The files the bench prepared, as a returning customer has them.
    if (const QByteArray root = qgetenv("YL_BENCH_ROOT"); !root.isEmpty())
        Paths::setRoot(QString::fromLocal8Bit(root));
    const QByteArray until = qgetenv("YL_BENCH_UNTIL");
    const OnlineStart online = onlineStartFor(until);
    const bool session = until == "session" || online.logsIn;
    const bool idle = session || until == "idle" || online.waits;
    const int banners = qEnvironmentVariableIntValue("YL_BENCH_BANNERS");
    const int goods = qEnvironmentVariableIntValue("YL_BENCH_GOODS");
    HomeViewController* home = nullptr;
    // The frame that counts shows the banners of the home tab; it must have been built from the
    // caches, or the run measured something else and fails.
    // An idle run goes on past that frame, which it only notes.
    FirstPaintExit exitOnPaint([&](QWidget* painted) {
        if (home || painted->objectName() != QLatin1String("bannerView"))
            return -1;
        HomeViewController* shown = homeTabOf(painted);
        if (!shown)
            return -1;
        if (shown->bannerDataArr->size() != banners || shown->hotSaleGoodsDataArr->size() != goods) {
            std::fprintf(stderr,
                         "the home tab painted %lld banners and %lld goods, not the cached %d and %d\n",
                         qlonglong(shown->bannerDataArr->size()),
                         qlonglong(shown->hotSaleGoodsDataArr->size()), banners, goods);
            return 2;
        }
        home = shown;
        return idle ? -1 : 0;
    });
    if (!session)
        qtApp.installEventFilter(&exitOnPaint);
    else
        QTimer::singleShot(60000, [] {
            std::fprintf(stderr, "the session did not load the home tab from the server\n");
            std::_Exit(3);
        });
    if (idle) {
        // Looked at whenever the event loop is about to wait: idle is when it would wait with the
        // pictures shown and no answer outstanding.
        QObject::connect(QAbstractEventDispatcher::instance(QThread::currentThread()),
                         &QAbstractEventDispatcher::aboutToBlock, &qtApp, [&, session] {
                             if (!session && !home)
                                 return; // the first frame is not out yet
                             if (session && !home) {
                                 for (QWidget* w : QApplication::allWidgets()) {
                                     if ((home = qobject_cast<HomeViewController*>(w)))
                                         break;
                                 }
                                 if (!home)
                                     return;
                             }
                             // The cheap questions first: until the replies are in and the page
                             // is at rest again, the pictures need not be looked at.
                             if (NetworkManager::sharedInstance().pendingRequests() > 0 || !online.done(home))
                                 return;
                             int pictures = 0;
                             if (!picturesShown(home, session ? &pictures : nullptr))
                                 return;
                             if (session) {
                                 auto& defaults = UserDefaults::standardUserDefaults();
                                 if (defaults.stringForKey(kVLImagePrefix).isEmpty() || pictures == 0 ||
                                     home->bannerDataArr->isEmpty() || home->hotSaleGoodsDataArr->isEmpty())
                                     return;
                                 if (online.logsIn && !online.loggedIn(home))
                                     return;
                                 defaults.synchronize();
                                 std::printf("session: %lld banners, %lld goods, %d pictures\n",
                                             qlonglong(home->bannerDataArr->size()),
                                             qlonglong(home->hotSaleGoodsDataArr->size()), pictures);
                                 QCoreApplication::quit();
                                 return;
                             }
                             std::fflush(stdout);
                             keepMemoryMapIfAsked();
                             std::_Exit(0);
                         });
    }
    Application app;
    app.setDelegate(makeAppDelegate());
    app.launch();
    return qtApp.exec();
}
