/*
 * Posts blocks to the main thread's event loop or the global thread pool, dropping empty blocks,
 * and tells whether the caller is on the application's thread.
 */
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

void dispatchMain(std::function<void()> block) {
    // Without an application object there is no main loop to queue on, so the block is dropped
    // unrun.
    if (!block || !QCoreApplication::instance())
        return;
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(block), Qt::QueuedConnection);
}

void dispatchGlobal(std::function<void()> block) {
    if (!block)
        return;
    QThreadPool::globalInstance()->start(std::move(block));
}

bool isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
