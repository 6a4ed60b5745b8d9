#include "ui/CycleScrollView.h"

#include "platform/Animation.h"
#include "platform/PageControl.h"
#include "ui/UIColorHex.h"

#include <QMouseEvent>
#include <QSet>
#include <QVariantAnimation>

namespace {
// How long one page takes to slide in.
constexpr int kSlideMs = 300;
} // namespace

CycleScrollView::CycleScrollView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_pageCtl(new PageControl(this)), m_scrollView(new QWidget(this)),
      m_strip(new QWidget(m_scrollView)) {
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
        view->installEventFilter(this);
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
    if (m_totalPageCount <= 1)
        return;
    slideTo(m_contentOffsetX + pageWidth());
}

void CycleScrollView::slideTo(int x) {
    const int from = m_contentOffsetX;
    if (m_slide)
        m_slide->stop();
    m_slide = Animation::run(this, kSlideMs, [this, from, x](double progress) {
        setContentOffsetX(qRound(from + (x - from) * progress));
    });
}

void CycleScrollView::contentViewTapAction() {
    if (m_tapActionBlock)
        m_tapActionBlock(m_currentPageIndex);
}

void CycleScrollView::scrollViewWillBeginDragging() {
    pauseTimer();
}

void CycleScrollView::scrollViewDidEndDragging(bool) {
    resumeTimerAfterTimeInterval(m_animationDuration);
}

void CycleScrollView::scrollViewDidEndDecelerating() {
    slideTo(pageWidth());
}

void CycleScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void CycleScrollView::layOut() {
    m_scrollView->setGeometry(rect());
    m_strip->resize(3 * width(), height());
    // Below the strip's middle, 10 points above its bottom edge.
    m_pageCtl->move(width() / 2 - m_pageCtl->width() / 2, height() - 10 - m_pageCtl->height() / 2);
    // The middle page stays in view; a new size is no move to another page.
    placePages();
    m_contentOffsetX = pageWidth();
    m_strip->move(-m_contentOffsetX, 0);
}

bool CycleScrollView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && m_contentViews.contains(watched)) {
        auto* release = static_cast<QMouseEvent*>(event);
        auto* view = static_cast<QWidget*>(watched);
        if (release->button() == Qt::LeftButton && view->rect().contains(release->position().toPoint())) {
            contentViewTapAction();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CycleScrollView::scrollViewDidScroll() {
    const int offsetX = m_contentOffsetX;
    const int width = pageWidth();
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
    m_contentOffsetX = x;
    m_strip->move(-x, 0);
    scrollViewDidScroll();
}

int CycleScrollView::pageWidth() const {
    return m_scrollView->width();
}
