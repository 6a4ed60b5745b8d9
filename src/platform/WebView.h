#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class WebPageEngine;

// A web page in the app. Only http and https pages load: any other navigation is refused and
// reported as a failed load. Every load reports didStartLoad, then didFinishLoad or didFailLoad.
// The web engine is opened with the first page; where it cannot be, every load fails, and the app
// carries on.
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

    // The engine library the next page opens: empty for the one built with the app, found next to
    // the executable or where the build put it. A library opened once stays open.
    static void setEngineLibrary(const QString& path);

signals:
    void didStartLoad();
    void didFinishLoad();
    void didFailLoad(const QString& error);

private:
    void refuse(const QUrl& url);
    void fail(const QString& error);

    WebPageEngine* m_engine = nullptr;
    QPointer<QWidget> m_engineWidget;
    QString m_engineError;
    QUrl m_url;
};
