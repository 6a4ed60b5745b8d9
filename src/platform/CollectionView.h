#pragma once

#include "platform/CollectionViewCell.h"
#include "platform/IndexPath.h"
#include "platform/ReuseQueue.h"
#include "platform/ScrollView.h"
#include "platform/VisibleViews.h"

#include <QMargins>
#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CollectionViewDataSource;
class CollectionViewDelegate;

// A grid of equal items in sections, each section led by an optional header, flowing in lines across
// the scroll direction: as many items per line as fit, the room left spread between them. Only the
// items in view have widgets, reused by identifier as in TableView.
class CollectionView : public ScrollView {
    Q_OBJECT
public:
    enum class ScrollDirection { Vertical, Horizontal };

    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    // Neither is owned; both must outlive the grid or be reset first.
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(CollectionViewDelegate* delegate) { m_delegate = delegate; }
    CollectionViewDelegate* delegate() const { return m_delegate; }

    ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(ScrollDirection direction);
    QSize itemSize() const { return m_itemSize; }
    void setItemSize(QSize size);
    // Between items of one line, and between lines.
    int minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(int spacing);
    int minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(int spacing);
    QMargins sectionInset() const { return m_sectionInset; }
    void setSectionInset(QMargins inset);
    // Only the height counts in a vertical grid and only the width in a horizontal one; 0 means no header.
    QSize headerReferenceSize() const { return m_headerSize; }
    void setHeaderReferenceSize(QSize size);

    void registerCell(const QString& identifier, std::function<CollectionViewCell*()> factory);
    CollectionViewCell* dequeueReusableCell(const QString& identifier);
    void registerHeader(const QString& identifier, std::function<ReusableView*()> factory);
    ReusableView* dequeueReusableHeader(const QString& identifier);

    void reloadData();

    int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    int numberOfItems(int section) const;
    // In content coordinates.
    QRect rectForItem(const IndexPath& indexPath) const;
    QRect rectForHeader(int section) const;
    std::optional<IndexPath> indexPathForItemAt(QPoint viewportPos) const;
    // nullptr when the item is not in view.
    CollectionViewCell* cellForItem(const IndexPath& indexPath) const;
    std::vector<CollectionViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    ReusableView* headerForSection(int section) const;

protected:
    void layoutContent() override;
    void tapped(QPoint viewportPos) override;
    void pressChanged(QPoint viewportPos, bool down) override;
    void showEvent(QShowEvent* event) override;

private:
    // Positions run along the scroll direction ("main") and across it ("cross").
    struct Section {
        int start = 0;
        int header = 0;
        int itemsStart = 0;
        int items = 0;
        int perLine = 1;
        double crossSpacing = 0;
        int end = 0;
    };

    bool vertical() const { return m_direction == ScrollDirection::Vertical; }
    int itemMain() const { return vertical() ? m_itemSize.height() : m_itemSize.width(); }
    int itemCross() const { return vertical() ? m_itemSize.width() : m_itemSize.height(); }
    QRect fromAxes(int main, int cross, int mainLength, int crossLength) const;
    void rebuildLayout();
    void layoutItems();
    void recycleAll();

    CollectionViewDataSource* m_dataSource = nullptr;
    CollectionViewDelegate* m_delegate = nullptr;
    ScrollDirection m_direction = ScrollDirection::Vertical;
    QSize m_itemSize{50, 50};
    int m_interitemSpacing = 10;
    int m_lineSpacing = 10;
    QMargins m_sectionInset;
    QSize m_headerSize;

    std::vector<Section> m_sections;
    VisibleViews<CollectionViewCell, IndexPath> m_visible;
    VisibleViews<ReusableView, int> m_headers;
    ReuseQueue m_queue;
    std::optional<IndexPath> m_highlighted;
    bool m_inLayout = false;
    int m_builtCrossLength = -1;
};
