#include "platform/WebView.h"

#include "platform/ProcessSetup.h"
#include "platform/WebPageEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QVBoxLayout>

namespace {

struct EngineLibrary {
    QString path;
    bool tried = false;
    MakeWebPageEngine make = nullptr;
    QString error;
};

EngineLibrary& engineLibrary() {
    static EngineLibrary library;
    return library;
}

QStringList candidatePaths() {
    if (!engineLibrary().path.isEmpty())
        return {engineLibrary().path};
    const QString name = QStringLiteral(YL_WEB_ENGINE_FILE);
    // Next to the executable first, so that an installed app finds its own; then where the build put
    // it, for the build's own test and benchmark programs.
    QStringList paths{QDir(QCoreApplication::applicationDirPath()).filePath(name)};
    const QString built = QDir(QStringLiteral(YL_WEB_ENGINE_DIR)).filePath(name);
    if (!paths.contains(built))
        paths.append(built);
    return paths;
}

// Opened once, on first use; never closed, since pages made from it may live to the end.
MakeWebPageEngine webPageEngineMaker(QString* error) {
    EngineLibrary& library = engineLibrary();
    if (!library.tried) {
        library.tried = true;
        // Before the engine's libraries are loaded: they look for it as they load.
        if (!prepareWebPages()) {
            library.error = QStringLiteral("Web pages cannot be shown: this display has no OpenGL");
            *error = library.error;
            return nullptr;
        }
        QStringList errors;
        for (const QString& path : candidatePaths()) {
            if (!QFile::exists(path)) {
                errors.append(QStringLiteral("%1 is missing").arg(path));
                continue;
            }
            QLibrary file(path);
            library.make = reinterpret_cast<MakeWebPageEngine>(file.resolve(kMakeWebPageEngine));
            if (library.make)
                break;
            errors.append(file.errorString());
        }
        if (!library.make)
            library.error =
                QStringLiteral("The web engine is not available: %1").arg(errors.join(QStringLiteral("; ")));
    }
    *error = library.error;
    return library.make;
}

} // namespace

WebView::WebView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MakeWebPageEngine make = webPageEngineMaker(&m_engineError);
    if (!make) {
        qWarning("%s", qPrintable(m_engineError));
        return;
    }
    WebPageEvents events;
    events.allows = &WebView::isAllowed;
    events.refused = [this](const QUrl& url) { refuse(url); };
    events.started = [this] { emit didStartLoad(); };
    events.finished = [this] { emit didFinishLoad(); };
    events.failed = [this](const QString& error) { emit didFailLoad(error); };
    m_engine = make(this, std::move(events));
    m_engineWidget = m_engine->widget();
    layout->addWidget(m_engineWidget);
}

WebView::~WebView() {
    // The engine's page goes first, so that nothing it reports on its way out reaches a view that
    // is half gone.
    delete m_engineWidget.data();
}

void WebView::setEngineLibrary(const QString& path) {
    EngineLibrary& library = engineLibrary();
    if (library.path == path)
        return;
    library = EngineLibrary{};
    library.path = path;
}

bool WebView::isAllowed(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void WebView::loadUrl(const QUrl& url) {
    m_url = url;
    if (!isAllowed(url)) {
        refuse(url);
        return;
    }
    if (!m_engine) {
        fail(m_engineError);
        return;
    }
    m_engine->load(url);
}

void WebView::reload() {
    loadUrl(m_url);
}

void WebView::refuse(const QUrl& url) {
    fail(QStringLiteral("Only http and https pages load, not \"%1\"").arg(url.scheme()));
}

void WebView::fail(const QString& error) {
    // Reported after the caller's own work, as every other load result is.
    QMetaObject::invokeMethod(
        this, [this, error] { emit didFailLoad(error); }, Qt::QueuedConnection);
}
