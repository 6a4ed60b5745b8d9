#pragma once

#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class PageControl;
class QVariantAnimation;
class ScrollView;

// An endlessly cycling strip of pages that moves on by itself every few seconds, wraps from the
// last page to the first, shows page dots and reports a tap on the shown page. The customer drags
// it sideways a page at a time; a drag up or down belongs to the page around it. Only the previous,
// the current and the next page are placed at any moment; after each move the three are asked for
// again, so any number of pages costs three views.
//
// The carousel owns the page views that the data source gives it and deletes those it no longer
// places, so the data source makes a new view for every call.
class CycleScrollView : public QWidget {
    Q_OBJECT
public:
    explicit CycleScrollView(const QRect& frame, QWidget* parent = nullptr);
    // An interval above 0 seconds gives a timer that starts once the page count is set.
    CycleScrollView(const QRect& frame, double animationDuration, QWidget* parent = nullptr);

    // Set the data source before the count.
    void setFetchContentViewAtIndex(std::function<QWidget*(int pageIndex)> fetch);
    // Asks for the count once, at once; the block is not kept.
    void setTotalPagesCount(const std::function<int()>& totalPagesCount);
    void setTapActionBlock(std::function<void(int pageIndex)> tapAction);

    ScrollView* scrollView() const { return m_scrollView; }
    int contentOffsetX() const { return m_contentOffsetX; }
    int currentPageIndex() const { return m_currentPageIndex; }
    int totalPageCount() const { return m_totalPageCount; }
    const QList<QWidget*>& contentViews() const { return m_contentViews; }
    double animationDuration() const { return m_animationDuration; }

    void configContentViews();
    void setScrollViewContentDataSource();
    int getValidNextPageIndexWithPageIndex(int pageIndex) const;
    void animationTimerDidFired();
    // Reports the page that shows most, which is the current one unless the strip stands between two.
    void contentViewTapAction();
    // A drag pauses the timer; it moves on an interval after the strip came to rest.
    void scrollViewWillBeginDragging();
    void scrollViewDidEndDragging(bool willDecelerate);
    void scrollViewDidEndDecelerating();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fingerDown();
    void fingerLifted();
    void holdStill();
    // Slides one page on (1) or back (-1), for a sideways wheel.
    void turn(int pages);
    // Of the three placed pages (0 previous, 1 current, 2 next), the one that fills most of the view.
    int shownPosition() const;
    int shownPageIndex() const;
    void scrollViewDidScroll();
    void stripMoved(int x);
    void placePages();
    // Follows the carousel's size, as the strip and the dots resize with it.
    void layOut();
    void pauseTimer();
    void resumeTimerAfterTimeInterval(double seconds);
    void setContentOffsetX(int x);
    void slideTo(int x);
    int pageWidth() const;

    PageControl* m_pageCtl;
    // The paging strip: a window onto three pages side by side, moved by the offset. Its scroll view
    // tells a tap from a drag and hands a drag up or down to the page around the carousel.
    ScrollView* m_scrollView;
    QWidget* m_strip;
    int m_contentOffsetX = 0;
    std::function<QWidget*(int)> m_fetchContentViewAtIndex;
    std::function<void(int)> m_tapActionBlock;
    int m_currentPageIndex = 0;
    int m_totalPageCount = 0;
    QList<QWidget*> m_contentViews;
    double m_animationDuration = 0;
    QTimer* m_animationTimer = nullptr;
    // Brings the paused timer back after a while; the timer then ticks at its interval again.
    QTimer* m_resumeTimer = nullptr;
    QPointer<QVariantAnimation> m_slide;
    // Whether the finger now down (or last down) dragged the strip itself.
    bool m_stripDragged = false;
};
