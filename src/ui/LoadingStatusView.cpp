/*
 * Builds a full-window cover with two panes in one grid cell, a spinner with a loading text and an
 * error text with a retry button, and switches between them. showLoadingToView moves the cover
 * onto a page and keeps it at that page's size through an event filter; showNetworkError swaps the
 * spinner for the error pane; the retry button swaps back and calls the page's block; showSuccess
 * hides the panes and the cover.
 */
#include "ui/LoadingStatusView.h"

#include "platform/ActivityIndicatorView.h"
#include "platform/Window.h"
#include "ui/UIColorHex.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* secondaryText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("color: #747474; font-size: 14px;");
    return label;
}

} // namespace

LoadingStatusView::LoadingStatusView(QWidget* parent)
    : QWidget(parent), m_loadingView(new QWidget(this)),
      m_activityView(new ActivityIndicatorView(m_loadingView, colorWithHexString("#747474", 1), 30)),
      m_networkErrorView(new QWidget(this)), m_againButton(new QPushButton("重新加载", m_networkErrorView)) {
    // Starts at the window's size; showLoadingToView later sizes it to the page it covers.
    setGeometry(0, 0, Window::kWidth, Window::kHeight);
    // The background is filled so that the page beneath does not show through the cover.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, colorWithHexString("#eff4f7", 1));
    setPalette(background);

    m_loadingView->setObjectName("loadingView");
    m_activityView->setObjectName("activityView");
    auto* loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->setSpacing(10);
    loadingLayout->addWidget(m_activityView, 0, Qt::AlignHCenter);
    loadingLayout->addWidget(secondaryText("加载中...", m_loadingView));

    m_networkErrorView->setObjectName("networkErrorView");
    m_againButton->setObjectName("againButton");
    m_againButton->setFixedSize(100, 32);
    m_againButton->setCursor(Qt::PointingHandCursor);
    m_againButton->setStyleSheet(
        "QPushButton { border: 1px solid #b5b8be; border-radius: 4px; color: #333333;"
        " background: transparent; font-size: 14px; }");
    connect(m_againButton, &QPushButton::clicked, this, &LoadingStatusView::againButtonClick);
    auto* errorLayout = new QVBoxLayout(m_networkErrorView);
    errorLayout->setSpacing(16);
    errorLayout->addWidget(secondaryText("网络错误，请检查网络后重试", m_networkErrorView));
    errorLayout->addWidget(m_againButton, 0, Qt::AlignHCenter);

    // Both panes share the middle of the view; only one is shown at a time.
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_loadingView, 0, 0, Qt::AlignCenter);
    layout->addWidget(m_networkErrorView, 0, 0, Qt::AlignCenter);
    m_loadingView->hide();
    m_networkErrorView->hide();
}

void LoadingStatusView::showLoadingToView(QWidget* view) {
    // Stops watching the previous page, so a cover moved to another page no longer follows the old
    // page's resizes.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Reparenting hides a widget, which is why show() comes at the end.
    setParent(view);
    // A page usually lays its cover while it loads, before its stack gives it its size: the cover
    // keeps to the page's size from then on, or its panes stay centred on the unsized page.
    view->installEventFilter(this);
    setGeometry(view->rect());
    m_loadingView->show();
    m_activityView->startAnimating();
    // Raised above the page's own children, which may have been added after the cover.
    raise();
    show();
}

bool LoadingStatusView::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the present parent matter; the event is always passed on, so the page still
    // handles it itself.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void LoadingStatusView::showNetworkError() {
    m_loadingView->hide();
    m_activityView->stopAnimating();
    m_networkErrorView->show();
}

void LoadingStatusView::showSuccess() {
    m_loadingView->hide();
    m_networkErrorView->hide();
    m_activityView->stopAnimating();
    hide();
}

void LoadingStatusView::againButtonClick() {
    m_loadingView->show();
    m_activityView->startAnimating();
    m_networkErrorView->hide();
    // Without a block, the button only brings the spinner back and no request is repeated.
    if (tryAgainClick)
        tryAgainClick();
}
