#pragma once

#include "platform/ViewController.h"

#include <QString>

class WebView;

// A page that shows one link the server gave (a banner's or an activity's) with a "刷新" button.
// Every load inside it, also of a followed link, shows the shared loading overlay until it ends.
class LinkPageViewController : public ViewController {
    Q_OBJECT
public:
    // Loads the page's own link again, wherever the customer has gone inside it.
    void refreshContent();

protected:
    LinkPageViewController(const QString& webViewName, const QString& failureText, QWidget* parent);

    // The link the opener set before the push.
    virtual QString link() const = 0;
    WebView* webView() const { return m_webView; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void webViewDidStartLoad();
    void webViewDidFinishLoad();
    void webViewDidFailLoad();

    WebView* m_webView;
    QString m_failureText;
    bool m_loading = false;
};
