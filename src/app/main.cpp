#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(375, 667);
    window.setWindowTitle(QStringLiteral("悦邻"));
    window.show();
    return app.exec();
}
