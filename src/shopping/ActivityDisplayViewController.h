#pragma once

#include "shopping/LinkPageViewController.h"

// The page a home activity picture opens: the activity's link under "活动详情".
class ActivityDisplayViewController : public LinkPageViewController {
    Q_OBJECT
public:
    explicit ActivityDisplayViewController(QWidget* parent = nullptr);

    QString urlString;
    void setUrlString(const QString& url) { urlString = url; }
    WebView* displayWebView() const { return webView(); }

protected:
    QString link() const override { return urlString; }
};
