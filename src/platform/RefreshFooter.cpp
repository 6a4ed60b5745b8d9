/*
 * A load-more footer whose state decides its label: beginRefreshing starts loading only from Idle,
 * on a click or when ScrollView reports a user scroll that brings the footer fully into view.
 * endRefreshing returns to Idle, and NoMoreData holds until resetNoMoreData.
 */
#include "platform/RefreshFooter.h"

#include "platform/ScrollView.h"

#include <QMouseEvent>

namespace {
constexpr int kFooterHeight = 44;
const char* const kIdleText = "点击或上拉加载更多";
const char* const kRefreshingText = "正在加载更多的数据...";
} // namespace

RefreshFooter::RefreshFooter(std::function<void()> refreshingBlock, QWidget* parent)
    : RefreshControl(std::move(refreshingBlock), QStringLiteral("refreshFooter"), parent) {
    setState(State::Idle, QString::fromUtf8(kIdleText));
}

QSize RefreshFooter::sizeHint() const {
    return {0, kFooterHeight};
}

void RefreshFooter::setState(State state, const QString& text) {
    m_state = state;
    setStateText(text);
}

void RefreshFooter::beginRefreshing() {
    // While loading or after no more data, further scrolls and clicks start nothing.
    if (m_state != State::Idle)
        return;
    setState(State::Refreshing, QString::fromUtf8(kRefreshingText));
    // The state is set first, so a block that calls endRefreshing before it returns leaves the
    // footer Idle.
    runRefreshingBlock();
}

void RefreshFooter::endRefreshing() {
    if (m_state == State::Refreshing)
        setState(State::Idle, QString::fromUtf8(kIdleText));
}

void RefreshFooter::endRefreshingWithNoMoreData(const QString& text) {
    // Replaces any state, Refreshing included.
    setState(State::NoMoreData, text);
}

void RefreshFooter::resetNoMoreData() {
    if (m_state == State::NoMoreData)
        setState(State::Idle, QString::fromUtf8(kIdleText));
}

void RefreshFooter::setVisible(bool visible) {
    QWidget::setVisible(visible);
    // A hidden footer gives its room back, so the content's resting range changes.
    if (ScrollView* view = scrollView())
        view->refreshInsetsChanged();
}

// Taken here, so that the release that follows reaches the footer and not the scrolling viewport.
void RefreshFooter::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void RefreshFooter::mouseReleaseEvent(QMouseEvent* event) {
    // A release dragged outside the footer does not load.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        beginRefreshing();
}

void RefreshFooter::scrollViewScrolledByUser() {
    ScrollView* view = scrollView();
    if (m_state != State::Idle || isHidden() || !view)
        return;
    // Geometry is in viewport coordinates: with a viewport 600 high and a footer 44 high at y 556,
    // bottom() is 599, and 599 + 1 <= 600 loads.
    if (geometry().bottom() + 1 <= view->viewport()->height())
        beginRefreshing();
}
