#include "platform/ProcessSetup.h"

#include <QCoreApplication>
#include <unistd.h>

void prepareProcess() {
    // Web pages share GL contexts, which Qt can arrange only before the QApplication exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine's sandbox refuses to start as root (as in a container) and takes the whole
    // process with it, so there the pages run without it. Engine flags set by hand are kept.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") &&
        !qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
