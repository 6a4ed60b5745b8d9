#pragma once

#include <QUrl>

// What the app does at the moments the process goes through. The launch and the URLs the app is
// opened with are the app's own business; the rest it may ignore.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    // Chooses the first screen and makes the window key and visible.
    virtual bool didFinishLaunching() = 0;
    // A URL the app was opened with; answers whether it was one of the app's own.
    virtual bool openURL(const QUrl& url) = 0;

    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
};
