// The yardstick of start-up: the least a Qt program must do to show one phone-sized window with
// one Chinese label.
#include "FirstPaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintExit exitOnPaint;
    app.installEventFilter(&exitOnPaint);
    QLabel label(QStringLiteral("悦邻"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(375, 667);
    label.show();
    return app.exec();
}
