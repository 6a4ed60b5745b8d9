#include "platform/WebView.h"

#include <QVBoxLayout>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

// Holds every navigation to the allowed schemes, whatever starts it: our own loads, links, redirects
// and scripts.
class WebView::Page : public QWebEnginePage {
public:
    Page(std::function<void(const QUrl&)> refused, QObject* parent)
        : QWebEnginePage(parent), m_refused(std::move(refused)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (WebView::isAllowed(url))
            return true;
        // A frame inside the page that is refused leaves the page itself loaded.
        if (isMainFrame)
            m_refused(url);
        return false;
    }

private:
    std::function<void(const QUrl&)> m_refused;
};

WebView::WebView(QWidget* parent) : QWidget(parent), m_view(new QWebEngineView(this)) {
    m_view->setObjectName(QStringLiteral("webEngineView"));
    auto* page = new Page([this](const QUrl& url) { refuse(url); }, m_view);
    m_view->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            emit didStartLoad();
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            emit didFinishLoad();
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            emit didFailLoad(info.errorString());
            break;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            // Stopped loads are refused navigations, already reported, or superseded by a newer load.
            break;
        }
    });
    // A page whose engine process ended (it could not start, or crashed) must show as failed, never
    // as loading for ever.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    emit didFailLoad(QStringLiteral("The page's process ended"));
            });
}

WebView::~WebView() = default;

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
    m_view->load(url);
}

void WebView::reload() {
    loadUrl(m_url);
}

void WebView::refuse(const QUrl& url) {
    // Reported after the caller's own work, as every other load result is.
    const QString error = QStringLiteral("Only http and https pages load, not \"%1\"").arg(url.scheme());
    QMetaObject::invokeMethod(
        this, [this, error] { emit didFailLoad(error); }, Qt::QueuedConnection);
}
