// The yardstick of start-up: the least a Qt program must do to show one phone-sized window with
// one Chinese label.
#include "BareWindow.h"

#include "FirstPaint.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintExit exitOnPaint;
    app.installEventFilter(&exitOnPaint);
    QLabel label;
    showBareWindow(label);
    return app.exec();
}
