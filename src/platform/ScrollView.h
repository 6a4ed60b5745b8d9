#pragma once

#include "platform/RefreshFooter.h"
#include "platform/RefreshHeader.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QVariantAnimation>

// A phone-style scroll view: the content is dragged with the mouse (or moved by the wheel and keys),
// may be pulled past its edges and springs back, can snap to pages, and carries the pull-to-refresh
// header and the load-more footer. Plain content goes into contentView(); lists and grids place their
// own row widgets in the viewport.
class ScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // A press that moves this far (in a straight line, whichever way) is a drag, less is a tap:
    // the platform's drag distance, for every button and cell in a scroll view alike.
    static int dragDistance();
    // Whether a press that moved by `moved` has become a drag. The straight-line length, not
    // |dx| + |dy|: a finger that wobbles on its way down moves slantwise, and a slant of
    // 7 px is no more a drag than 7 px up.
    static bool isDrag(QPointF moved);

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    // Holds child widgets placed in content coordinates; sized to contentSize().
    QWidget* contentView();

    QSize contentSize() const { return m_contentSize; }
    void setContentSize(QSize size);
    QPoint contentOffset() const { return m_offset; }
    // As on the phone, an offset set from code is taken as given, even past the edges.
    void setContentOffset(QPoint offset, bool animated = false);
    QMargins contentInset() const { return m_inset; }
    void setContentInset(QMargins inset);

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool isDragging() const { return m_dragging; }

    // Qt::transparent makes the view clear, so that whatever lies behind it shows.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);

    // The view takes ownership; nullptr removes the present one.
    void setRefreshHeader(RefreshHeader* header);
    RefreshHeader* refreshHeader() const { return m_header; }
    void setRefreshFooter(RefreshFooter* footer);
    RefreshFooter* refreshFooter() const { return m_footer; }

    // The range the content rests in, insets and a refreshing header or shown footer included.
    QPoint minimumContentOffset() const;
    QPoint maximumContentOffset() const;

signals:
    void contentOffsetChanged(QPoint offset);
    void willBeginDragging();
    void didEndDragging(bool willDecelerate);
    // The content came to rest after a drag.
    void didEndDecelerating();
    // An animated setContentOffset has arrived.
    void didEndScrollingAnimation();

protected:
    // Places whatever is shown for the current offset and viewport size.
    virtual void layoutContent();
    // A click that did not turn into a drag, in viewport coordinates.
    virtual void tapped(QPoint viewportPos) { Q_UNUSED(viewportPos); }
    // The button went down (true) or the press ended without a tap (false), for press highlights.
    virtual void pressChanged(QPoint viewportPos, bool down) {
        Q_UNUSED(viewportPos);
        Q_UNUSED(down);
    }
    // The finger let go of a drag that this view handed to the one around it.
    virtual void handedDragEnded() {}
    // Abandons the present press, for subclasses that take over a gesture of their own.
    void cancelPress();
    void setAlwaysBounceVertical(bool always) { m_alwaysBounceVertical = always; }
    // Moves the content after the user scrolled by hand; the footer may start loading.
    void userScroll(QPoint offset);
    // Brings the content back into its resting range.
    void settle(bool animated = true);

    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class RefreshHeader;
    friend class RefreshFooter;

    void attachRefreshControl(RefreshControl* old, RefreshControl* control);
    void applyOffset(QPoint offset);
    void animateTo(QPoint target, bool userInitiated);
    void stopAnimation();
    void refreshInsetsChanged();
    void placeRefreshViews();
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    QPoint rubberBand(QPoint offset) const;
    QPoint pageTarget(QPoint releaseOffset) const;
    void wheelScroll(QPoint delta);
    // Whether a wheel along this axis goes on to a view around this one that scrolls that way.
    bool leavesWheelOutside(bool vertical) const;

    // Gives a drag to the scroll view around the widget that holds its press.
    class DragHandOff;

    QPointer<QWidget> m_contentView;
    QSize m_contentSize;
    QPoint m_offset;
    QMargins m_inset;
    QColor m_backgroundColor;
    bool m_pagingEnabled = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;

    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
    QPoint m_pressOffset;

    QPointer<QVariantAnimation> m_animation;
    bool m_animationFromUser = false;
    int m_wheelPull = 0;

    QPointer<RefreshHeader> m_header;
    QPointer<RefreshFooter> m_footer;
};
