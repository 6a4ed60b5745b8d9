// The app as main() starts it, ended at its first painted frame.
#include "FirstPaint.h"
#include "app/AppDelegateFactory.h"
#include "platform/Application.h"
#include "platform/Paths.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    // The caches the bench filled beforehand, as a returning customer has them.
    if (const QByteArray root = qgetenv("YL_BENCH_ROOT"); !root.isEmpty())
        Paths::setRoot(QString::fromLocal8Bit(root));
    FirstPaintExit exitOnPaint;
    qtApp.installEventFilter(&exitOnPaint);
    Application app;
    app.setDelegate(makeAppDelegate());
    app.launch();
    return qtApp.exec();
}
