#include "platform/Application.h"

#include "platform/FirstFrame.h"
#include "platform/Window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {
Application* g_instance = nullptr;
bool g_launchesURLs = true;
bool g_urlsHandled = true;
const QString kAppName = QStringLiteral("悦邻");
constexpr int kTextFieldFontPixels = 15;

// The desktop's default font is about 12 px, much smaller than the 15 px of the form labels
// beside the fields; a field that names no size of its own takes the labels' size.
void setDefaultFonts() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QFont font = QApplication::font();
    font.setPixelSize(kTextFieldFontPixels);
    for (const char* field : {"QLineEdit", "QTextEdit", "QPlainTextEdit"})
        QApplication::setFont(font, field);
}
} // namespace

Application::Application() : m_previous(g_instance), m_window(std::make_unique<Window>()) {
    g_instance = this;
    setDefaultFonts();
    m_window->setObjectName(QStringLiteral("mainWindow"));
    updateWindowTitle();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_state = gui->applicationState();
        connect(gui, &QGuiApplication::applicationStateChanged, this, &Application::applicationStateChanged);
        connect(gui, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_delegate)
                m_delegate->applicationWillTerminate();
        });
    }
}

Application::~Application() {
    if (g_instance == this)
        g_instance = m_previous;
    // Screens may talk to the delegate while they go.
    m_window.reset();
    m_delegate.reset();
}

Application& Application::sharedApplication() {
    if (!g_instance)
        new Application; // lives to the end of the process
    return *g_instance;
}

Application* Application::instance() {
    return g_instance;
}

void Application::setDelegate(std::unique_ptr<ApplicationDelegate> delegate) {
    m_delegate = std::move(delegate);
}

bool Application::launch() {
    // Pictures the first screen asks for are looked up once it has been painted with its
    // placeholders: finding and decoding them would only delay a frame that cannot show them yet.
    holdUntilStartFrame(m_window.get());
    const bool launched = m_delegate ? m_delegate->didFinishLaunching() : true;
    if (!m_window->isKeyAndVisible())
        m_window->makeKeyAndVisible();
    return launched;
}

void Application::setIconBadgeNumber(int number) {
    m_iconBadgeNumber = number < 0 ? 0 : number;
    updateWindowTitle();
}

void Application::updateWindowTitle() {
    m_window->setWindowTitle(
        m_iconBadgeNumber > 0 ? QStringLiteral("%1 (%2)").arg(kAppName).arg(m_iconBadgeNumber) : kAppName);
}

bool Application::openURL(const QUrl& url) {
    if (!url.isValid())
        return false;
    m_openedURLs.append(url);
    if (!g_launchesURLs)
        return g_urlsHandled;
    return QDesktopServices::openUrl(url);
}

void Application::setLaunchesURLs(bool launches, bool handled) {
    g_launchesURLs = launches;
    g_urlsHandled = handled;
}

bool Application::launchesURLs() {
    return g_launchesURLs;
}

bool Application::handleOpenURL(const QUrl& url) {
    return m_delegate ? m_delegate->openURL(url) : false;
}

void Application::applicationStateChanged(Qt::ApplicationState state) {
    const Qt::ApplicationState old = m_state;
    m_state = state;
    if (!m_delegate || old == state)
        return;
    if (old == Qt::ApplicationActive)
        m_delegate->applicationWillResignActive();
    if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
        m_delegate->applicationDidEnterBackground();
    if ((old == Qt::ApplicationHidden || old == Qt::ApplicationSuspended) &&
        state != Qt::ApplicationSuspended && state != Qt::ApplicationHidden)
        m_delegate->applicationWillEnterForeground();
    if (state == Qt::ApplicationActive)
        m_delegate->applicationDidBecomeActive();
}
