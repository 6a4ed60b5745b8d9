/*
 * The pull-to-refresh header's state machine, driven by ScrollView: scrollViewMoved sets Pulling
 * or Idle during a drag, and scrollViewReleased starts a refresh from Pulling. Only Refreshing
 * gives it an inset height, which lowers the minimum content offset and holds the header open.
 */
#include "platform/RefreshHeader.h"

#include "platform/ScrollView.h"

namespace {
constexpr int kHeaderHeight = 54;
}

RefreshHeader::RefreshHeader(std::function<void()> refreshingBlock, QWidget* parent)
    : RefreshControl(std::move(refreshingBlock), QStringLiteral("refreshHeader"), parent) {
    setState(State::Idle);
}

QSize RefreshHeader::sizeHint() const {
    return {0, kHeaderHeight};
}

void RefreshHeader::setState(State state) {
    m_state = state;
    switch (state) {
    case State::Idle:
        setStateText(QStringLiteral("下拉刷新"));
        break;
    case State::Pulling:
        setStateText(QStringLiteral("释放刷新"));
        break;
    case State::Refreshing:
        setStateText(QStringLiteral("正在刷新..."));
        break;
    }
}

void RefreshHeader::beginRefreshing() {
    if (isRefreshing())
        return;
    // Set first, so minimumContentOffset already includes the header's height and the animation
    // goes to the open position.
    setState(State::Refreshing);
    if (ScrollView* view = scrollView()) {
        view->layoutContent();
        view->animateTo({view->contentOffset().x(), view->minimumContentOffset().y()}, false);
    }
    runRefreshingBlock();
}

void RefreshHeader::endRefreshing() {
    if (!isRefreshing())
        return;
    setState(State::Idle);
    if (ScrollView* view = scrollView())
        view->refreshInsetsChanged();
}

void RefreshHeader::scrollViewMoved() {
    ScrollView* view = scrollView();
    if (isRefreshing() || !view || !view->isDragging())
        return;
    // Not refreshing, so the minimum offset has no header inset: an offset 60 above it gives 60 >=
    // 54, Pulling.
    const int pulled = view->minimumContentOffset().y() - view->contentOffset().y();
    setState(pulled >= kHeaderHeight ? State::Pulling : State::Idle);
}

bool RefreshHeader::scrollViewReleased() {
    // A release short of Pulling leaves the settling to the scroll view.
    if (m_state != State::Pulling)
        return false;
    beginRefreshing();
    return true;
}
