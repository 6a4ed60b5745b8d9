#pragma once

#include "platform/ApplicationDelegate.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <memory>

class Window;

// The process as the app sees it: the one window, the delegate, the icon badge and the opening
// of outside URLs. Constructing one makes it the shared one until it is destroyed (the one before it
// is then shared again); main and each test own theirs.
class Application : public QObject {
    Q_OBJECT
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The live instance; one is made (and kept to the end of the process) if none exists.
    static Application& sharedApplication();
    // The live instance or null, for code that must not make one.
    static Application* instance();

    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(std::unique_ptr<ApplicationDelegate> delegate);
    // Runs the delegate's launch; shows the window if the delegate left it hidden.
    bool launch();

    Window* window() const { return m_window.get(); }
    Window* keyWindow() const { return m_window.get(); }

    // The app icon's badge; a desktop has no icon, so the window title carries it.
    int iconBadgeNumber() const { return m_iconBadgeNumber; }
    void setIconBadgeNumber(int number);

    // Hands a URL (a "tel:" link, an App Store page) to the desktop. Every URL is recorded. False
    // when the desktop has nothing to open it with.
    bool openURL(const QUrl& url);
    QList<QUrl> openedURLs() const { return m_openedURLs; }
    // Off in tests: URLs are then recorded but nothing is launched, and each is reported as opened,
    // or with `handled` false as a desktop without a handler for it reports it.
    static void setLaunchesURLs(bool launches, bool handled = true);
    static bool launchesURLs();

    // A URL the app is opened with (a payment app coming back); the delegate decides.
    bool handleOpenURL(const QUrl& url);

private:
    void updateWindowTitle();
    void applicationStateChanged(Qt::ApplicationState state);

    Application* m_previous;
    std::unique_ptr<ApplicationDelegate> m_delegate;
    std::unique_ptr<Window> m_window;
    int m_iconBadgeNumber = 0;
    QList<QUrl> m_openedURLs;
    Qt::ApplicationState m_state = Qt::ApplicationInactive;
};
