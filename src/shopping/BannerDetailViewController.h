#pragma once

#include "shopping/LinkPageViewController.h"

// The page a home banner opens: the banner's link, without a title.
class BannerDetailViewController : public LinkPageViewController {
    Q_OBJECT
public:
    explicit BannerDetailViewController(QWidget* parent = nullptr);

    QString linkUrl;
    void setLinkUrl(const QString& url) { linkUrl = url; }
    WebView* contentWebView() const { return webView(); }

protected:
    QString link() const override { return linkUrl; }
};
