/*
 * Lays pages side by side in the scroll view's content, each the size of the viewport, with paging
 * switched on at construction. Every layout sets the content width to viewport width times page
 * count and places page i at i widths across.
 */
#include "platform/PagingScrollView.h"

#include <QResizeEvent>
#include <cmath>

PagingScrollView::PagingScrollView(QWidget* parent) : ScrollView(parent) {
    setPagingEnabled(true);
}

void PagingScrollView::addPage(QWidget* page) {
    page->setParent(contentView());
    page->show();
    m_pages.push_back(page);
    layoutContent();
}

QWidget* PagingScrollView::page(int index) const {
    return index >= 0 && index < pageCount() ? m_pages[index].data() : nullptr;
}

int PagingScrollView::currentPage() const {
    const int width = viewport()->width();
    // Rounds to the nearest page: with a 400-wide viewport, x 620 gives 1.55, so page 2.
    return width > 0 ? static_cast<int>(std::lround(double(contentOffset().x()) / width)) : 0;
}

void PagingScrollView::setContentOffset(int x, bool animated) {
    ScrollView::setContentOffset(QPoint(x, contentOffset().y()), animated);
}

void PagingScrollView::layoutContent() {
    const QSize size = viewport()->size();
    setContentSize(QSize(size.width() * pageCount(), size.height()));
    for (int i = 0; i < pageCount(); ++i)
        if (m_pages[i])
            m_pages[i]->setGeometry(i * size.width(), 0, size.width(), size.height());
    ScrollView::layoutContent();
}

void PagingScrollView::resizeEvent(QResizeEvent* event) {
    // The page in view stays in view at the new width.
    const int oldWidth = event->oldSize().width() - (width() - viewport()->width());
    const int page =
        oldWidth > 0 ? static_cast<int>(std::lround(double(contentOffset().x()) / oldWidth)) : -1;
    ScrollView::resizeEvent(event);
    // The page is worked out from the old geometry before the base class handles the resize, then
    // moved to its x at the new width.
    if (page >= 0)
        ScrollView::setContentOffset(QPoint(page * viewport()->width(), contentOffset().y()));
}
