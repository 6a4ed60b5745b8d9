/*
 * Shows the subclass's link in a web view that fills the page, with a refresh button in the
 * navigation bar that loads the link again. The web view's start, finish and fail signals drive
 * the shared progress overlay, and m_loading records whether that overlay is up so leaving the
 * page can take it down.
 */
#include "shopping/LinkPageViewController.h"

#include "platform/WebView.h"
#include "ui/VLProgressHUD.h"

#include <QUrl>
#include <QVBoxLayout>

LinkPageViewController::LinkPageViewController(const QString& webViewName, const QString& failureText,
                                               QWidget* parent)
    : ViewController(parent), m_webView(new WebView(this)), m_failureText(failureText) {
    // The web view is a child of this controller and is deleted with it; each subclass gives its
    // web view its own object name.
    m_webView->setObjectName(webViewName);
}

void LinkPageViewController::viewDidLoad() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    connect(m_webView, &WebView::didStartLoad, this, &LinkPageViewController::webViewDidStartLoad);
    connect(m_webView, &WebView::didFinishLoad, this, &LinkPageViewController::webViewDidFinishLoad);
    connect(m_webView, &WebView::didFailLoad, this, &LinkPageViewController::webViewDidFailLoad);
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::withTitle(QStringLiteral("刷新"), [this] { refreshContent(); }));
    // link() is pure virtual, so it is called here, after construction, where the subclass's
    // override is in effect.
    m_webView->loadUrl(QUrl(link()));
}

void LinkPageViewController::refreshContent() {
    m_webView->loadUrl(QUrl(link()));
}

void LinkPageViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // A load still running when the customer goes back would leave its overlay over the next page.
    if (m_loading)
        VLProgressHUD::hide();
    m_loading = false;
}

void LinkPageViewController::webViewDidStartLoad() {
    m_loading = true;
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
}

void LinkPageViewController::webViewDidFinishLoad() {
    m_loading = false;
    VLProgressHUD::hide();
}

void LinkPageViewController::webViewDidFailLoad() {
    m_loading = false;
    // The failure text takes the place of the loading overlay; the overlay is not hidden first.
    VLProgressHUD::showFailureText(m_failureText);
}
