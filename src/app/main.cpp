/*
 * Prepares the process, builds Qt's application, gives the app its delegate, launches it and runs
 * Qt's event loop until exit.
 */
#include "app/AppDelegateFactory.h"
#include "platform/Application.h"
#include "platform/ProcessSetup.h"

#include <QApplication>

int main(int argc, char** argv) {
    reserveStartHeap();
    prepareProcess();
    QApplication qtApp(argc, argv);
    Application app;
    app.setDelegate(makeAppDelegate());
    app.launch();
    return qtApp.exec();
}
