#pragma once

#include "platform/IndexPath.h"
#include "platform/ReuseQueue.h"
#include "platform/ScrollView.h"
#include "platform/TableViewCell.h"
#include "platform/VisibleViews.h"

#include <QPointer>
#include <QVariantAnimation>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPushButton;
class TableViewDataSource;
class TableViewDelegate;

// A list of sections of rows. Only the rows in view have widgets: row offsets come from the heights
// cached by index path, and a row that scrolls away parks its cell for reuse under its identifier.
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Neither is owned; both must outlive the table or be reset first.
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
    TableViewDelegate* delegate() const { return m_delegate; }

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    int sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(int height);
    int sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(int height);
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    // Lies behind the rows, the size of the view, and does not scroll (empty and error views).
    QWidget* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget* view);

    void registerCell(const QString& identifier, std::function<TableViewCell*()> factory);
    // A parked cell of the identifier, else a new one from its registered factory, else nullptr.
    TableViewCell* dequeueReusableCell(const QString& identifier);
    // The height of a row whose cell sizes itself: a template cell of the identifier, never shown, is
    // filled by `configure` and measured at the table's width. Meant to be called from heightForRow,
    // so the table's cache keeps the answer by index path.
    int heightForCell(const QString& identifier, const std::function<void(TableViewCell*)>& configure);

    void reloadData();
    void reloadSection(int section);
    void reloadRow(const IndexPath& indexPath);
    // The data source has already dropped these rows.
    void deleteRows(std::vector<IndexPath> indexPaths);

    int numberOfSections() const { return static_cast<int>(m_sections.size()); }
    int numberOfRows(int section) const;
    // In content coordinates.
    QRect rectForRow(const IndexPath& indexPath) const;
    QRect rectForHeader(int section) const;
    QRect rectForFooter(int section) const;
    std::optional<IndexPath> indexPathForRowAt(QPoint viewportPos) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // nullptr when the row is not in view.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<TableViewCell*> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    QWidget* headerViewForSection(int section) const;
    void scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated);

    std::optional<IndexPath> indexPathForSelectedRow() const { return m_selected; }
    // Selects as a tap would, but without telling the delegate, and brings the row into view.
    void selectRow(const IndexPath& indexPath, bool animated, ScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);

    // Swipe to delete: the row whose delete button shows, if any.
    std::optional<IndexPath> rowShowingDeleteButton() const { return m_swipeRow; }
    void showDeleteButton(const IndexPath& indexPath, bool animated = true);
    void hideDeleteButton(bool animated = true);
    QPushButton* deleteButton() const { return m_deleteButton; }

protected:
    void layoutContent() override;
    void tapped(QPoint viewportPos) override;
    void pressChanged(QPoint viewportPos, bool down) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        int top = 0;
        int headerHeight = 0;
        int footerHeight = 0;
        // The top of every row, and one past the last row's bottom.
        std::vector<int> rowTops;
        int bottom = 0;
    };

    bool isValid(const IndexPath& indexPath) const;
    void rebuildLayout();
    void followWidth();
    void layoutRows();
    void placeSectionView(std::map<int, QPointer<QWidget>>& views, int section, QRect rect, bool visible);
    void recycleAll();
    void discardSectionViews(std::optional<int> section);
    bool canEdit(const IndexPath& indexPath) const;
    // Puts the delete button, titled for the row, under the row, still closed.
    bool prepareDeleteButton(const IndexPath& indexPath);
    void setSwipeShift(int shift);
    void animateSwipeShift(int target, std::function<void()> done);
    int deleteButtonWidth() const;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_delegate = nullptr;
    int m_rowHeight = 44;
    int m_sectionHeaderHeight = 0;
    int m_sectionFooterHeight = 0;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    bool m_allowsSelection = true;
    QPointer<QWidget> m_backgroundView;

    std::vector<Section> m_sections;
    std::vector<std::vector<int>> m_heightCache;
    VisibleViews<TableViewCell, IndexPath> m_visible;
    std::map<int, QPointer<QWidget>> m_headers;
    std::map<int, QPointer<QWidget>> m_footers;
    ReuseQueue m_queue;
    std::map<QString, QPointer<TableViewCell>> m_templates;
    std::optional<IndexPath> m_selected;
    std::optional<IndexPath> m_highlighted;
    bool m_inLayout = false;
    int m_laidOutWidth = -1;
    bool m_measuresCells = false;

    std::optional<IndexPath> m_swipeRow;
    std::optional<IndexPath> m_swipeCandidate;
    QPoint m_swipeStart;
    int m_swipeShift = 0;
    bool m_swiping = false;
    bool m_swallowPress = false;
    QPushButton* m_deleteButton = nullptr;
    QPointer<QVariantAnimation> m_swipeAnimation;
};
