#pragma once

#include "app/BackViewController.h"

#include <QPointer>
#include <QString>
#include <QUrl>

class LoadingStatusView;
class WebView;

// A titled web page showing one address (the user agreement, the about page, the franchise form).
// A loading cover hides the page until it has loaded; a failed load turns the cover into the
// network-error pane, whose retry loads the same address again.
class WebAbountViewController : public BackViewController {
    Q_OBJECT
public:
    explicit WebAbountViewController(QWidget* parent = nullptr);

    // Set by the opener before the push.
    QString titleText;
    void setTitleText(const QString& text) { titleText = text; }
    QUrl url;
    void setUrl(const QUrl& pageUrl) { url = pageUrl; }

    WebView* webView() const { return m_webView; }
    LoadingStatusView* loadingStatusView() const { return m_loadingStatusView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void webViewDidFinishLoad();
    void webViewDidFailLoad();

    WebView* m_webView = nullptr;
    LoadingStatusView* m_loadingStatusView = nullptr;
};
