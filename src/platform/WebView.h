#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

// A web page in the app. Only http and https pages load: any other navigation is refused and
// reported as a failed load. Every load reports didStartLoad, then didFinishLoad or didFailLoad.
class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    void loadUrl(const QUrl& url);
    // Loads the last requested page again, also after a failed load.
    void reload();
    QUrl url() const { return m_url; }

    static bool isAllowed(const QUrl& url);

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);

private:
    class Page;

    void refuse(const QUrl& url);

    QWebEngineView* m_view;
    QUrl m_url;
};
