// The app as main() starts it, ended once its home tab has painted the records the bench cached.
#include "FirstPaint.h"
#include "app/AppDelegateFactory.h"
#include "platform/Application.h"
#include "platform/Paths.h"
#include "platform/ProcessSetup.h"
#include "shopping/HomeViewController.h"

#include <QApplication>

namespace {

// The home tab that holds `widget`, or null.
HomeViewController* homeTabOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* home = qobject_cast<HomeViewController*>(w))
            return home;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    reserveStartHeap();
    prepareProcess();
    QApplication qtApp(argc, argv);
    // The caches the bench filled beforehand, as a returning customer has them.
    if (const QByteArray root = qgetenv("YL_BENCH_ROOT"); !root.isEmpty())
        Paths::setRoot(QString::fromLocal8Bit(root));
    const int banners = qEnvironmentVariableIntValue("YL_BENCH_BANNERS");
    const int goods = qEnvironmentVariableIntValue("YL_BENCH_GOODS");
    // The frame that counts shows the banners of the home tab; it must have been built from the
    // caches, or the run measured something else and fails.
    FirstPaintExit exitOnPaint([banners, goods](QWidget* painted) {
        if (painted->objectName() != QLatin1String("bannerView"))
            return -1;
        HomeViewController* home = homeTabOf(painted);
        if (!home)
            return -1;
        if (home->bannerDataArr->size() != banners || home->hotSaleGoodsDataArr->size() != goods) {
            std::fprintf(stderr,
                         "the home tab painted %lld banners and %lld goods, not the cached %d and %d\n",
                         qlonglong(home->bannerDataArr->size()), qlonglong(home->hotSaleGoodsDataArr->size()),
                         banners, goods);
            return 2;
        }
        return 0;
    });
    qtApp.installEventFilter(&exitOnPaint);
    Application app;
    app.setDelegate(makeAppDelegate());
    app.launch();
    return qtApp.exec();
}
