#include "app/AppDelegateFactory.h"
#include "platform/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    Application app;
    app.setDelegate(makeAppDelegate());
    app.launch();
    return qtApp.exec();
}
