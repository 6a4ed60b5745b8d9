// The web engine's side of WebView, built as a library of its own that the app opens on first use.
#include "platform/WebPageEngine.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// Holds every navigation to what the app allows, whatever starts it: our own loads, links,
// redirects and scripts.
class Page : public QWebEnginePage {
public:
    Page(const WebPageEvents& events, QObject* parent)
        : QWebEnginePage(parent), m_allows(events.allows), m_refused(events.refused) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (m_allows(url))
            return true;
        // A frame inside the page that is refused leaves the page itself loaded.
        if (isMainFrame)
            m_refused(url);
        return false;
    }

private:
    std::function<bool(const QUrl&)> m_allows;
    std::function<void(const QUrl&)> m_refused;
};

class View final : public QWebEngineView, public WebPageEngine {
public:
    View(QWidget* parent, WebPageEvents events) : QWebEngineView(parent), m_events(std::move(events)) {
        setObjectName(QStringLiteral("webEngineView"));
        auto* page = new Page(m_events, this);
        setPage(page);
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus:
                m_events.started();
                break;
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                m_events.finished();
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                m_events.failed(info.errorString());
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                // Stopped loads are refused navigations, already reported, or superseded by a newer
                // load.
                break;
            }
        });
        // A page whose engine process ended (it could not start, or crashed) must show as failed,
        // never as loading for ever.
        connect(page, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (status != QWebEnginePage::NormalTerminationStatus)
                        m_events.failed(QStringLiteral("The page's process ended"));
                });
    }

    ~View() override {
        // The page goes after the view; what it reports on its way out has no one to reach.
        QObject::disconnect(page(), nullptr, this, nullptr);
    }

    QWidget* widget() override { return this; }
    void load(const QUrl& url) override { QWebEngineView::load(url); }

private:
    WebPageEvents m_events;
};

} // namespace

extern "C" Q_DECL_EXPORT WebPageEngine* yl_make_web_page_engine(QWidget* parent, WebPageEvents events) {
    return new View(parent, std::move(events));
}
