#include "member/WebAbountViewController.h"

#include "platform/NavigationController.h"
#include "platform/WebView.h"
#include "ui/LoadingStatusView.h"

#include <QVBoxLayout>

WebAbountViewController::WebAbountViewController(QWidget* parent) : BackViewController(parent) {}

void WebAbountViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    setTitle(titleText);

    m_webView = new WebView(this);
    m_webView->setObjectName("webView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_webView);
    connect(m_webView, &WebView::didFinishLoad, this, &WebAbountViewController::webViewDidFinishLoad);
    connect(m_webView, &WebView::didFailLoad, this, &WebAbountViewController::webViewDidFailLoad);

    // The retry asks for the page the opener named, whatever links were followed inside it since.
    const QUrl request = url;
    m_webView->loadUrl(request);

    m_loadingStatusView = new LoadingStatusView(this);
    m_loadingStatusView->setObjectName("loadingStatusView");
    QPointer<WebAbountViewController> weakSelf(this);
    m_loadingStatusView->setTryAgainClick([weakSelf, request] {
        if (weakSelf)
            weakSelf->m_webView->loadUrl(request);
    });
    m_loadingStatusView->showLoadingToView(this);
}

void WebAbountViewController::resizeEvent(QResizeEvent* event) {
    BackViewController::resizeEvent(event);
    // The cover is laid over the page once; the page gets its final size from its container later.
    if (m_loadingStatusView)
        m_loadingStatusView->setGeometry(rect());
}

void WebAbountViewController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    // The login screen that opens the agreement may have hidden its bar.
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(false, animated);
}

void WebAbountViewController::webViewDidFinishLoad() {
    m_loadingStatusView->showSuccess();
}

void WebAbountViewController::webViewDidFailLoad() {
    m_loadingStatusView->showNetworkError();
}
