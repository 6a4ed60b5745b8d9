#include "ui/CycleScrollView.h"

#include "platform/Animation.h"
#include "platform/PageControl.h"
#include "platform/ScrollView.h"
#include "ui/UIColorHex.h"

#include <QMouseEvent>
#include <QSet>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
// How long one page takes to slide in.
constexpr int kSlideMs = 300;

// The carousel's window onto its pages: it pages sideways, reports a tap and says when a finger
// holds it and lets go, whatever the finger does meanwhile (a drag up or down goes on to the page
// around the carousel). A wheel up or down goes on to that page too, which it scrolls; a sideways
// wheel turns the carousel a page, as the carousel's own slide does.
class CarouselWindow : public ScrollView {
public:
    explicit CarouselWindow(QWidget* parent) : ScrollView(parent) {
        setPagingEnabled(true);
        setFocusPolicy(Qt::NoFocus);
    }
    std::function<void()> onTap;
    std::function<void(bool held)> onHold;
    std::function<void(int pages)> onTurn;

protected:
    void tapped(QPoint) override {
        if (onTap)
            onTap();
    }
    bool viewportEvent(QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Wheel) {
            const QPoint angle = static_cast<QWheelEvent*>(event)->angleDelta();
            if (std::abs(angle.x()) > std::abs(angle.y()) && onTurn) {
                onTurn(angle.x() < 0 ? 1 : -1);
                return true;
            }
            event->ignore();
            return false;
        }
        const bool leftButton = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
                                static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        if (leftButton && type == QEvent::MouseButtonPress && onHold)
            onHold(true);
        const bool handled = ScrollView::viewportEvent(event);
        if (leftButton && type == QEvent::MouseButtonRelease && onHold)
            onHold(false);
        return handled;
    }
    void handedDragEnded() override {
        if (onHold)
            onHold(false);
    }
};
} // namespace

CycleScrollView::CycleScrollView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_pageCtl(new PageControl(this)) {
    auto* window = new CarouselWindow(this);
    window->onTap = [this] { contentViewTapAction(); };
    // The pages under a finger stay as they are until it lets go, even when the finger drags the
    // page around the carousel: the timer would replace the pages under it.
    window->onHold = [this](bool held) {
        if (held)
            fingerDown();
        else
            fingerLifted();
    };
    window->onTurn = [this](int pages) { turn(pages); };
    m_scrollView = window;
    m_strip = m_scrollView->contentView();
    connect(m_scrollView, &ScrollView::contentOffsetChanged, this,
            [this](QPoint offset) { stripMoved(offset.x()); });
    connect(m_scrollView, &ScrollView::willBeginDragging, this,
            &CycleScrollView::scrollViewWillBeginDragging);
    connect(m_scrollView, &ScrollView::didEndDragging, this, &CycleScrollView::scrollViewDidEndDragging);
    connect(m_scrollView, &ScrollView::didEndDecelerating, this,
            &CycleScrollView::scrollViewDidEndDecelerating);
    setGeometry(frame);

    m_scrollView->setObjectName("scrollView");
    m_pageCtl->setObjectName("pageCtl");
    m_pageCtl->resize(100, 40);
    m_pageCtl->setCurrentPageIndicatorTintColor(colorWithHexString("#1a9ef2", 1));
    m_pageCtl->setPageIndicatorTintColor(Qt::white);
    m_pageCtl->raise();
    // Children made under a parent that is already on screen wait for an explicit show.
    for (QWidget* child : {static_cast<QWidget*>(m_scrollView), m_strip, static_cast<QWidget*>(m_pageCtl)})
        child->show();
    layOut();
}

CycleScrollView::CycleScrollView(const QRect& frame, double animationDuration, QWidget* parent)
    : CycleScrollView(frame, parent) {
    if (animationDuration <= 0)
        return;
    m_animationDuration = animationDuration;
    m_animationTimer = new QTimer(this);
    m_animationTimer->setObjectName("animationTimer");
    m_animationTimer->setInterval(qRound(animationDuration * 1000));
    connect(m_animationTimer, &QTimer::timeout, this, &CycleScrollView::animationTimerDidFired);
    m_resumeTimer = new QTimer(this);
    m_resumeTimer->setSingleShot(true);
    connect(m_resumeTimer, &QTimer::timeout, this, [this] {
        animationTimerDidFired();
        m_animationTimer->start();
    });
    pauseTimer();
}

void CycleScrollView::setFetchContentViewAtIndex(std::function<QWidget*(int)> fetch) {
    m_fetchContentViewAtIndex = std::move(fetch);
}

void CycleScrollView::setTotalPagesCount(const std::function<int()>& totalPagesCount) {
    m_totalPageCount = totalPagesCount ? totalPagesCount() : 0;
    if (m_totalPageCount <= 0)
        return;
    m_pageCtl->setNumberOfPages(m_totalPageCount);
    configContentViews();
    // A single page has nowhere to move to.
    if (m_totalPageCount > 1)
        resumeTimerAfterTimeInterval(m_animationDuration);
}

void CycleScrollView::setTapActionBlock(std::function<void(int)> tapAction) {
    m_tapActionBlock = std::move(tapAction);
}

void CycleScrollView::configContentViews() {
    const QList<QWidget*> previous = m_contentViews;
    setScrollViewContentDataSource();
    const QSet<QWidget*> kept(m_contentViews.cbegin(), m_contentViews.cend());
    for (QWidget* old : previous) {
        if (!kept.contains(old))
            old->deleteLater();
    }
    m_pageCtl->setCurrentPage(m_currentPageIndex);

    for (QWidget* view : std::as_const(m_contentViews)) {
        view->setParent(m_strip);
        view->show();
    }
    placePages();
    setContentOffsetX(pageWidth());
}

void CycleScrollView::placePages() {
    // The current page is placed last: when the data source hands out one view for two positions
    // (one or two pages), a view can stand in one place only, and the middle must not stay empty.
    const int width = pageWidth();
    for (int i : {0, 2, 1}) {
        if (i < m_contentViews.size())
            m_contentViews.at(i)->move(i * width, 0);
    }
}

void CycleScrollView::setScrollViewContentDataSource() {
    const int previousIndex = getValidNextPageIndexWithPageIndex(m_currentPageIndex - 1);
    const int nextIndex = getValidNextPageIndexWithPageIndex(m_currentPageIndex + 1);
    m_contentViews.clear();
    if (!m_fetchContentViewAtIndex)
        return;
    for (int index : {previousIndex, m_currentPageIndex, nextIndex}) {
        if (QWidget* view = m_fetchContentViewAtIndex(index))
            m_contentViews.append(view);
    }
}

int CycleScrollView::getValidNextPageIndexWithPageIndex(int pageIndex) const {
    if (pageIndex == -1)
        return m_totalPageCount - 1;
    if (pageIndex == m_totalPageCount)
        return 0;
    return pageIndex;
}

void CycleScrollView::animationTimerDidFired() {
    // A slide still under way finishes first: a tick that came sooner than a slide lasts would
    // start it again from where it stands, and it would never arrive.
    if (m_totalPageCount <= 1 || (m_slide && m_slide->state() == QAbstractAnimation::Running))
        return;
    // The next page from the middle one, where the strip rests, even if it has not quite come
    // to rest after a drag.
    slideTo(2 * pageWidth());
}

void CycleScrollView::slideTo(int x) {
    const int from = m_contentOffsetX;
    if (m_slide)
        m_slide->stop();
    // A short slide rounds to its target a few frames before its end, and arriving at the page
    // beside the middle one steps the strip round to the middle: the frames left must not carry it
    // on to the page after.
    auto arrived = std::make_shared<bool>(false);
    m_slide = Animation::run(this, kSlideMs, [this, from, x, arrived](double progress) {
        if (*arrived)
            return;
        const int offset = qRound(from + (x - from) * progress);
        *arrived = offset == x;
        setContentOffsetX(offset);
    });
}

void CycleScrollView::contentViewTapAction() {
    // A finger that stopped a slide may tap while the strip stands between two pages.
    if (m_tapActionBlock)
        m_tapActionBlock(shownPageIndex());
}

int CycleScrollView::shownPosition() const {
    const int width = pageWidth();
    return width > 0 ? std::clamp(qRound(double(m_contentOffsetX) / width), 0, 2) : 1;
}

int CycleScrollView::shownPageIndex() const {
    return getValidNextPageIndexWithPageIndex(m_currentPageIndex + shownPosition() - 1);
}

void CycleScrollView::fingerDown() {
    m_stripDragged = false;
    holdStill();
}

void CycleScrollView::fingerLifted() {
    resumeTimerAfterTimeInterval(m_animationDuration);
    // A strip dragged by the finger comes to rest on a page by itself; one that the finger only
    // stopped, for a tap or a drag that the page around took, goes on to the page that shows most.
    const int rest = shownPosition() * pageWidth();
    if (!m_stripDragged && rest != m_contentOffsetX)
        slideTo(rest);
}

void CycleScrollView::scrollViewWillBeginDragging() {
    m_stripDragged = true;
    holdStill();
}

void CycleScrollView::holdStill() {
    pauseTimer();
    // The finger holds the strip: a slide under way would pull it from under the finger.
    if (m_slide)
        m_slide->stop();
}

void CycleScrollView::scrollViewDidEndDragging(bool willDecelerate) {
    resumeTimerAfterTimeInterval(m_animationDuration);
    // Released right on a page edge: the strip is at rest, and steps to the page it shows.
    if (!willDecelerate)
        scrollViewDidScroll();
}

void CycleScrollView::scrollViewDidEndDecelerating() {
    slideTo(pageWidth());
}

void CycleScrollView::turn(int pages) {
    if (m_totalPageCount <= 1)
        return;
    slideTo((1 + pages) * pageWidth());
    // The timer's next page waits a whole interval again, as after a drag.
    resumeTimerAfterTimeInterval(m_animationDuration);
}

void CycleScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void CycleScrollView::layOut() {
    m_scrollView->setGeometry(rect());
    m_scrollView->setContentSize(QSize(3 * width(), height()));
    // Below the strip's middle, 10 points above its bottom edge.
    m_pageCtl->move(width() / 2 - m_pageCtl->width() / 2, height() - 10 - m_pageCtl->height() / 2);
    // The middle page stays in view; a new size is no move to another page.
    placePages();
    m_contentOffsetX = pageWidth();
    m_scrollView->setContentOffset(QPoint(m_contentOffsetX, 0));
}

void CycleScrollView::stripMoved(int x) {
    m_contentOffsetX = x;
    scrollViewDidScroll();
}

void CycleScrollView::scrollViewDidScroll() {
    const int offsetX = m_contentOffsetX;
    const int width = pageWidth();
    // Under the finger the pages stay put; the strip steps round once it is let go.
    if (width <= 0 || m_scrollView->isDragging())
        return;
    if (offsetX >= 2 * width) {
        m_currentPageIndex = getValidNextPageIndexWithPageIndex(m_currentPageIndex + 1);
        configContentViews();
    }
    if (offsetX <= 0) {
        m_currentPageIndex = getValidNextPageIndexWithPageIndex(m_currentPageIndex - 1);
        configContentViews();
    }
}

void CycleScrollView::pauseTimer() {
    if (!m_animationTimer)
        return;
    m_animationTimer->stop();
    m_resumeTimer->stop();
}

void CycleScrollView::resumeTimerAfterTimeInterval(double seconds) {
    if (!m_animationTimer)
        return;
    m_animationTimer->stop();
    m_resumeTimer->start(qRound(seconds * 1000));
}

void CycleScrollView::setContentOffsetX(int x) {
    if (x == m_contentOffsetX)
        return;
    // The strip reports the move back through stripMoved.
    m_scrollView->setContentOffset(QPoint(x, 0));
}

int CycleScrollView::pageWidth() const {
    return m_scrollView->width();
}
