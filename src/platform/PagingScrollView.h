#pragma once

#include "platform/ScrollView.h"

#include <QPointer>
#include <vector>

// Pages side by side, each the size of the view, scrolled sideways and snapping to whole pages
// (paging can be switched off). contentOffsetChanged reports every move.
class PagingScrollView : public ScrollView {
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget* parent = nullptr);

    // The page goes to the right of the others and is sized with the view; the view owns it.
    void addPage(QWidget* page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    QWidget* page(int index) const;
    // The page that fills most of the view.
    int currentPage() const;

    using ScrollView::setContentOffset;
    void setContentOffset(int x, bool animated = false);

protected:
    void layoutContent() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<QPointer<QWidget>> m_pages;
};
