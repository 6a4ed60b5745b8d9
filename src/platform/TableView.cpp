/*
 * Lays out a list of sections whose rows get widgets only while in view. rebuildLayout asks the
 * data source for counts and heights, keeps row heights in m_heightCache by section and row, and
 * turns them into running content offsets in m_sections. layoutRows then picks the rows, headers
 * and footers that meet the viewport band, keeps or obtains their widgets through m_visible and
 * m_queue, and places them relative to the scroll offset. Reload and delete calls drop cached
 * heights and cells before rebuilding. Taps and presses drive selection and highlight, and a
 * leftward drag on an editable row slides its cell left to reveal a delete button whose click goes
 * to the delegate.
 */
#include "platform/TableView.h"

#include "platform/Animation.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"

#include <QContextMenuEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

namespace {

// Length of the open and close slide of a swiped row; a slide already at its target runs with 0
// instead.
constexpr int kSwipeMs = 200;
// Floor on the delete button's width; a longer title widens it.
constexpr int kDeleteButtonMinWidth = 74;

// Rows [first, last) of a section that meet the band [top, bottom) of content coordinates.
std::pair<int, int> rowsInBand(const std::vector<int>& rowTops, int top, int bottom) {
    // rowTops carries one extra entry, the last row's bottom, so the row count is one less; an
    // empty section gives the empty range.
    const int rows = static_cast<int>(rowTops.size()) - 1;
    if (rows <= 0)
        return {0, 0};
    // upper_bound finds the first row starting below `top`; the row before it holds `top`.
    // Example: tops {0,44,88,132}, top 50 gives index 2, so firstRow 1. When `top` lies in the
    // footer this returns the last row even though it ends above, so callers recheck.
    auto first = std::upper_bound(rowTops.begin(), rowTops.begin() + rows, top);
    int firstRow = std::max(0, static_cast<int>(first - rowTops.begin()) - 1);
    // The first row starting at or after `bottom` is excluded. With the tops above and bottom 100,
    // lower_bound over the 3 row tops gives 3, so rows 1 and 2.
    auto last = std::lower_bound(rowTops.begin(), rowTops.begin() + rows, bottom);
    return {firstRow, static_cast<int>(last - rowTops.begin())};
}

} // namespace

TableView::TableView(QWidget* parent) : ScrollView(parent) {
    setBackgroundColor(Qt::white);
    // Starting a scroll drag closes any open delete button with its slide.
    connect(this, &ScrollView::willBeginDragging, this, [this] { hideDeleteButton(); });
}

TableView::~TableView() {
    // Screens own their data sources; none is asked anything while the widgets go.
    m_dataSource = nullptr;
    // With both null, canEdit answers false and layoutRows returns at once during teardown.
    m_delegate = nullptr;
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

// Goes through reloadData because heights already cached were filled from the old default.
void TableView::setRowHeight(int height) {
    m_rowHeight = height;
    reloadData();
}

void TableView::setSectionHeaderHeight(int height) {
    m_sectionHeaderHeight = height;
    // Header and footer heights are not cached, so a rebuild alone picks up the new default while
    // row heights stay.
    rebuildLayout();
}

void TableView::setSectionFooterHeight(int height) {
    m_sectionFooterHeight = height;
    rebuildLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    m_separatorStyle = style;
    // Separators are set per cell in layoutRows; no offsets change.
    layoutRows();
}

void TableView::setBackgroundView(QWidget* view) {
    if (m_backgroundView == view)
        return;
    // The previous background view is deleted; passing nullptr just removes it.
    if (m_backgroundView)
        m_backgroundView->deleteLater();
    m_backgroundView = view;
    if (view) {
        view->setParent(viewport());
        view->setGeometry(viewport()->rect());
        // Kept behind the cells; layoutContent keeps it the size of the viewport as the table
        // resizes.
        view->lower();
        view->show();
    }
}

void TableView::registerCell(const QString& identifier, std::function<TableViewCell*()> factory) {
    // The queue stores ReusableView makers, so the cell factory is wrapped to return that type.
    m_queue.registerFactory(identifier,
                            [factory = std::move(factory)]() -> ReusableView* { return factory(); });
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier) {
    // Yields nullptr also when the queued view is not a TableViewCell.
    return qobject_cast<TableViewCell*>(m_queue.dequeue(identifier));
}

int TableView::heightForCell(const QString& identifier,
                             const std::function<void(TableViewCell*)>& configure) {
    // From now on a width change makes followWidth drop every cached height, since measured
    // heights depend on width.
    m_measuresCells = true;
    QPointer<TableViewCell>& cell = m_templates[identifier];
    // One hidden template per identifier is kept; the QPointer turns null if it is deleted, and
    // then a new one is made. Without a registered factory the default row height is returned.
    if (!cell) {
        cell = qobject_cast<TableViewCell*>(m_queue.make(identifier));
        if (!cell)
            return m_rowHeight;
        cell->setParent(viewport());
        cell->hide();
    }
    if (configure)
        configure(cell);
    const int width = viewport()->width();
    // Activating the layout first makes the hint reflect what `configure` just set.
    if (cell->layout())
        cell->layout()->activate();
    if (cell->hasHeightForWidth())
        return cell->heightForWidth(width);
    return cell->sizeHint().height();
}

void TableView::reloadData() {
    // Order matters: the swipe closes at once, selection and highlight are dropped, every cell
    // returns to the queue and all section views are deleted before the heights are cleared and
    // asked again.
    hideDeleteButton(false);
    m_selected.reset();
    m_highlighted.reset();
    recycleAll();
    discardSectionViews(std::nullopt);
    m_heightCache.clear();
    rebuildLayout();
    settle(false);
}

void TableView::reloadSection(int section) {
    if (section < 0 || section >= numberOfSections())
        return;
    hideDeleteButton(false);
    // Only this section's cells and views go and only its heights are asked again; other sections
    // keep their cache.
    m_visible.keepIf([section](const IndexPath& path) { return path.section != section; }, m_queue);
    discardSectionViews(section);
    m_heightCache[section].clear();
    rebuildLayout();
    settle(false);
}

void TableView::reloadRow(const IndexPath& indexPath) {
    if (!isValid(indexPath))
        return;
    if (m_swipeRow == indexPath)
        hideDeleteButton(false);
    m_visible.keepIf([&](const IndexPath& path) { return path != indexPath; }, m_queue);
    // -1 marks the height unknown, so rebuildLayout asks the data source for it; the released cell
    // is obtained afresh from cellForRow on the next layout pass. Selection is kept.
    m_heightCache[indexPath.section][indexPath.row] = -1;
    rebuildLayout();
}

void TableView::deleteRows(std::vector<IndexPath> indexPaths) {
    hideDeleteButton(false);
    m_selected.reset();
    recycleAll();
    // Descending order keeps earlier indices valid while erasing: deleting rows 1 and 3 erases 3
    // first, then 1. Ascending would erase 1 and then what used to be row 4.
    std::sort(indexPaths.begin(), indexPaths.end(), std::greater<>());
    for (const IndexPath& path : indexPaths) {
        // Paths outside the cache are skipped; the remaining heights stay cached and rebuildLayout
        // resizes them to the data source's new count.
        if (path.section < 0 || path.section >= static_cast<int>(m_heightCache.size()))
            continue;
        auto& heights = m_heightCache[path.section];
        if (path.row >= 0 && path.row < static_cast<int>(heights.size()))
            heights.erase(heights.begin() + path.row);
    }
    rebuildLayout();
    settle(true);
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections())
        return 0;
    // Counts come from the last layout, not from the data source.
    return static_cast<int>(m_sections[section].rowTops.size()) - 1;
}

bool TableView::isValid(const IndexPath& indexPath) const {
    return indexPath.row >= 0 && indexPath.row < numberOfRows(indexPath.section);
}

QRect TableView::rectForRow(const IndexPath& indexPath) const {
    if (!isValid(indexPath))
        return {};
    const auto& tops = m_sections[indexPath.section].rowTops;
    // Height is the gap to the next top, so the rectangles of a section's rows meet with no gaps.
    return QRect(0, tops[indexPath.row], viewport()->width(), tops[indexPath.row + 1] - tops[indexPath.row]);
}

QRect TableView::rectForHeader(int section) const {
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[section];
    return QRect(0, s.top, viewport()->width(), s.headerHeight);
}

QRect TableView::rectForFooter(int section) const {
    if (section < 0 || section >= numberOfSections())
        return {};
    const Section& s = m_sections[section];
    // The footer ends at the section's bottom.
    return QRect(0, s.bottom - s.footerHeight, viewport()->width(), s.footerHeight);
}

std::optional<IndexPath> TableView::indexPathForRowAt(QPoint viewportPos) const {
    const int y = viewportPos.y() + contentOffset().y();
    // Sections run contiguously from 0, so the first one whose bottom lies past y holds y; a y
    // past the content finds none.
    auto section = std::upper_bound(m_sections.begin(), m_sections.end(), y,
                                    [](int value, const Section& s) { return value < s.bottom; });
    if (section == m_sections.end())
        return std::nullopt;
    const auto& tops = section->rowTops;
    // A one-pixel band yields at most the row under y. Example: tops {0,44,88}, y 50 checks only
    // row 1. A y in a header or footer fails the check and gives nullopt.
    const auto [first, last] = rowsInBand(tops, y, y + 1);
    for (int row = first; row < last; ++row)
        if (y >= tops[row] && y < tops[row + 1])
            return IndexPath{static_cast<int>(section - m_sections.begin()), row};
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    return m_visible.keyOf(cell);
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    return m_visible.find(indexPath);
}

std::vector<TableViewCell*> TableView::visibleCells() const {
    return m_visible.views();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    return m_visible.keys();
}

QWidget* TableView::headerViewForSection(int section) const {
    const auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second.data();
}

// Top, Middle and Bottom align the row; None scrolls only as far as needed to show it whole and
// leaves a fully visible row alone.
void TableView::scrollToRow(const IndexPath& indexPath, ScrollPosition position, bool animated) {
    if (!isValid(indexPath))
        return;
    const QRect row = rectForRow(indexPath);
    const int height = viewport()->height();
    const int current = contentOffset().y();
    int y = current;
    switch (position) {
    case ScrollPosition::Top:
        y = row.top();
        break;
    case ScrollPosition::Middle:
        y = row.center().y() - height / 2;
        break;
    case ScrollPosition::Bottom:
        // QRect::bottom() is top + height - 1, hence the +1. Example: row at 440 of height 44 in a
        // 300-high viewport: 483 + 1 - 300 = 184.
        y = row.bottom() + 1 - height;
        break;
    case ScrollPosition::None:
        if (row.top() < current)
            y = row.top();
        else if (row.bottom() + 1 > current + height)
            y = row.bottom() + 1 - height;
        break;
    }
    // The upper bound is raised to the lower one when content is shorter than the viewport, so
    // clamp never gets an inverted range.
    y = std::clamp(y, minimumContentOffset().y(),
                   std::max(minimumContentOffset().y(), maximumContentOffset().y()));
    setContentOffset({contentOffset().x(), y}, animated);
}

void TableView::selectRow(const IndexPath& indexPath, bool animated, ScrollPosition position) {
    if (!isValid(indexPath))
        return;
    // The previous selection is cleared without animation; only one row is selected at a time.
    if (m_selected && m_selected != indexPath)
        deselectRow(*m_selected, false);
    m_selected = indexPath;
    // A row out of view has no cell now; layoutRows gives it the selected state when its cell is
    // obtained.
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
    scrollToRow(indexPath, position, animated);
}

void TableView::deselectRow(const IndexPath& indexPath, bool animated) {
    // Deselecting any row other than the selected one does nothing.
    if (m_selected != indexPath)
        return;
    m_selected.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

void TableView::rebuildLayout() {
    // Negative counts become 0 and negative heights mean the table's defaults. Example: header -1
    // with default 0 and two rows of 44 give rowTops {0,44,88}, and with no footer bottom 88,
    // where the next section starts.
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(*this)) : 0;
    m_heightCache.resize(sections);
    m_sections.assign(sections, {});
    int y = 0;
    for (int s = 0; s < sections; ++s) {
        Section& section = m_sections[s];
        section.top = y;
        const int header = m_dataSource->heightForHeader(*this, s);
        section.headerHeight = header < 0 ? m_sectionHeaderHeight : header;
        y += section.headerHeight;
        const int rows = std::max(0, m_dataSource->numberOfRows(*this, s));
        auto& heights = m_heightCache[s];
        // Shrinking keeps the leading heights; new rows start at -1 and are asked once.
        heights.resize(rows, -1);
        section.rowTops.resize(rows + 1);
        for (int r = 0; r < rows; ++r) {
            section.rowTops[r] = y;
            if (heights[r] < 0) {
                const int height = m_dataSource->heightForRow(*this, {s, r});
                heights[r] = height < 0 ? m_rowHeight : height;
            }
            y += heights[r];
        }
        section.rowTops[rows] = y;
        const int footer = m_dataSource->heightForFooter(*this, s);
        section.footerHeight = footer < 0 ? m_sectionFooterHeight : footer;
        y += section.footerHeight;
        section.bottom = y;
    }
    // Recorded so followWidth does not rebuild again for the width just used.
    m_laidOutWidth = viewport()->width();
    // Rows that no longer exist give their cells back.
    m_visible.keepIf([this](const IndexPath& path) { return isValid(path); }, m_queue);
    setContentSize(QSize(viewport()->width(), y));
    layoutContent();
}

void TableView::layoutContent() {
    ScrollView::layoutContent();
    // The background is resized before rows are placed over it.
    if (m_backgroundView)
        m_backgroundView->setGeometry(viewport()->rect());
    layoutRows();
}

void TableView::layoutRows() {
    // A table not on screen has no size worth laying out for yet.
    if (m_inLayout || !m_dataSource || !isVisible())
        return;
    m_inLayout = true;
    const int top = contentOffset().y();
    const int bottom = top + viewport()->height();
    const int width = viewport()->width();

    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& section = m_sections[s];
        if (section.bottom <= top)
            continue;
        // Sections are in order, so the first one wholly below the band ends the search.
        if (section.top >= bottom)
            break;
        const auto [first, last] = rowsInBand(section.rowTops, top, bottom);
        for (int r = first; r < last; ++r)
            if (section.rowTops[r + 1] > top)
                wanted.push_back({s, r});
        const QRect header = rectForHeader(s);
        placeSectionView(m_headers, s, header.translated(0, -top),
                         header.height() > 0 && header.bottom() >= top);
        const QRect footer = rectForFooter(s);
        placeSectionView(m_footers, s, footer.translated(0, -top),
                         footer.height() > 0 && footer.top() < bottom);
    }
    // Section views that scrolled away are only hidden: sections are few and their views are not reused.
    for (auto* views : {&m_headers, &m_footers})
        for (auto& [section, view] : *views)
            if (view && (section >= numberOfSections() || m_sections[section].bottom <= top ||
                         m_sections[section].top >= bottom))
                view->hide();

    // Cells of rows that left the band go back to the queue first, so cellForRow can reuse them in
    // this same pass.
    m_visible.keepOnly(wanted, m_queue);
    for (const IndexPath& path : wanted) {
        bool isNew = false;
        TableViewCell* cell = m_visible.obtain(
            path, [&] { return m_dataSource->cellForRow(*this, path); }, viewport(), &isNew);
        if (!cell)
            continue;
        if (isNew) {
            // Only fresh cells need the state; kept cells already have it.
            cell->setHighlighted(m_highlighted == path);
            cell->setSelected(m_selected == path);
        }
        const QRect row = rectForRow(path);
        const int shift = m_swipeRow == path ? m_swipeShift : 0;
        // The swiped cell slides left by the shift; the button lies at the right edge under it and
        // shows once the gap opens.
        cell->setGeometry(-shift, row.top() - top, width, row.height());
        cell->setSeparatorVisible(m_separatorStyle == SeparatorStyle::SingleLine);
        cell->show();
        if (m_swipeRow == path && m_deleteButton) {
            const int buttonWidth = deleteButtonWidth();
            m_deleteButton->setGeometry(width - buttonWidth, row.top() - top, buttonWidth, row.height());
            m_deleteButton->setVisible(shift > 0);
            m_deleteButton->stackUnder(cell);
        }
    }
    // The button hides when no row is swiped or the swiped row scrolled out of view.
    if (m_deleteButton && (!m_swipeRow || !m_visible.find(*m_swipeRow)))
        m_deleteButton->hide();
    m_inLayout = false;
}

void TableView::placeSectionView(std::map<int, QPointer<QWidget>>& views, int section, QRect rect,
                                 bool visible) {
    auto it = views.find(section);
    // The data source is asked once, when the section first comes into view; a null answer is
    // stored too, so it is not asked again until the views are discarded.
    if (it == views.end()) {
        if (!visible)
            return;
        QWidget* view = &views == &m_headers ? m_dataSource->viewForHeader(*this, section)
                                             : m_dataSource->viewForFooter(*this, section);
        it = views.emplace(section, view).first;
        if (view && view->parentWidget() != viewport())
            view->setParent(viewport());
    }
    if (QWidget* view = it->second) {
        view->setGeometry(rect);
        view->setVisible(visible);
    }
}

void TableView::recycleAll() {
    m_visible.releaseAll(m_queue);
}

void TableView::discardSectionViews(std::optional<int> section) {
    for (auto* views : {&m_headers, &m_footers})
        for (auto it = views->begin(); it != views->end();) {
            // nullopt discards every section's views; a number discards only that section's.
            if (section && it->first != *section) {
                ++it;
                continue;
            }
            if (it->second)
                it->second->deleteLater();
            it = views->erase(it);
        }
}

void TableView::tapped(QPoint viewportPos) {
    // A tap while a delete button is open only closes it.
    if (m_swipeRow) {
        hideDeleteButton();
        return;
    }
    const auto path = indexPathForRowAt(viewportPos);
    if (!path || !m_allowsSelection)
        return;
    if (m_selected && m_selected != path)
        deselectRow(*m_selected, false);
    m_selected = path;
    if (TableViewCell* cell = cellForRowAtIndexPath(*path))
        cell->setSelected(true);
    // The delegate hears every tap on a row, also on the row already selected.
    if (m_delegate)
        m_delegate->didSelectRow(*this, *path);
}

void TableView::pressChanged(QPoint viewportPos, bool down) {
    // The old highlight always ends first, so a release or a second press clears it; none is set
    // while selection is off or a row is swiped.
    if (m_highlighted) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_highlighted))
            cell->setHighlighted(false);
        m_highlighted.reset();
    }
    if (!down || !m_allowsSelection || m_swipeRow)
        return;
    m_highlighted = indexPathForRowAt(viewportPos);
    if (m_highlighted)
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_highlighted))
            cell->setHighlighted(true);
}

bool TableView::canEdit(const IndexPath& indexPath) const {
    // A delegate is required because a confirmed delete goes to it; the const_cast is there
    // because the data source takes a non-const table.
    return m_dataSource && m_delegate && isValid(indexPath) &&
           m_dataSource->canEditRow(const_cast<TableView&>(*this), indexPath);
}

int TableView::deleteButtonWidth() const {
    if (!m_deleteButton)
        return kDeleteButtonMinWidth;
    // Title advance plus 30 pixels of padding, at least 74: a 60-pixel title gives 90.
    return std::max(kDeleteButtonMinWidth,
                    m_deleteButton->fontMetrics().horizontalAdvance(m_deleteButton->text()) + 30);
}

bool TableView::prepareDeleteButton(const IndexPath& indexPath) {
    if (!canEdit(indexPath))
        return false;
    // Another row's open button closes at once.
    if (m_swipeRow && m_swipeRow != indexPath)
        hideDeleteButton(false);
    if (!m_deleteButton) {
        m_deleteButton = new QPushButton(viewport());
        m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
        m_deleteButton->setFocusPolicy(Qt::NoFocus);
        m_deleteButton->setStyleSheet(QStringLiteral(
            "QPushButton { background: #ff3b30; color: white; border: none; font-size: 16px; }"));
        connect(m_deleteButton, &QPushButton::clicked, this, [this] {
            if (!m_swipeRow)
                return;
            // The path is copied before hideDeleteButton clears m_swipeRow.
            const IndexPath path = *m_swipeRow;
            hideDeleteButton(false);
            if (m_delegate)
                m_delegate->commitDelete(*this, path);
        });
    }
    // The title is asked for each time, as it may differ per row.
    m_deleteButton->setText(m_dataSource->titleForDeleteConfirmation(*this, indexPath));
    m_swipeRow = indexPath;
    return true;
}

void TableView::showDeleteButton(const IndexPath& indexPath, bool animated) {
    if (!prepareDeleteButton(indexPath))
        return;
    if (animated)
        animateSwipeShift(deleteButtonWidth(), {});
    else
        setSwipeShift(deleteButtonWidth());
}

void TableView::hideDeleteButton(bool animated) {
    if (!m_swipeRow)
        return;
    // m_swipeRow is cleared only once the row is back, so it keeps its shift while sliding closed.
    const auto closed = [this] {
        setSwipeShift(0);
        m_swipeRow.reset();
        layoutRows();
    };
    if (animated)
        animateSwipeShift(0, closed);
    else {
        // Stops a running slide so it cannot change the shift after the row is closed.
        if (m_swipeAnimation)
            m_swipeAnimation->stop();
        closed();
    }
}

void TableView::setSwipeShift(int shift) {
    m_swipeShift = shift;
    layoutRows();
}

void TableView::animateSwipeShift(int target, std::function<void()> done) {
    if (m_swipeAnimation)
        m_swipeAnimation->stop();
    // The slide starts from the current shift. Example: from 0 to 90, progress 0.5 gives a shift
    // of 45.
    const int from = m_swipeShift;
    m_swipeAnimation = Animation::run(
        this, target == from ? 0 : kSwipeMs,
        [this, from, target](double progress) { setSwipeShift(from + qRound((target - from) * progress)); },
        std::move(done), QEasingCurve::OutCubic);
}

bool TableView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // While a delete button shows, a press anywhere else only puts the row back.
        if (m_swipeRow) {
            hideDeleteButton();
            m_swallowPress = true;
            return true;
        }
        m_swiping = false;
        m_swipeStart = mouse->position().toPoint();
        m_swipeCandidate = indexPathForRowAt(m_swipeStart);
        // Only rows that may be deleted can start a swipe.
        if (m_swipeCandidate && !canEdit(*m_swipeCandidate))
            m_swipeCandidate.reset();
        break;
    }
    case QEvent::MouseMove: {
        if (m_swallowPress)
            return true;
        const QPoint delta = static_cast<QMouseEvent*>(event)->position().toPoint() - m_swipeStart;
        // A swipe starts where a drag would, so that the drag does not take it first.
        if (!m_swiping && m_swipeCandidate && !isDragging() && isDrag(delta) &&
            -delta.x() > std::abs(delta.y())) {
            cancelPress();
            m_swiping = prepareDeleteButton(*m_swipeCandidate);
        }
        if (m_swiping) {
            // Allows overdrag to 1.5 times the width: with a 90-pixel button, a 200-pixel drag
            // gives 135.
            setSwipeShift(std::clamp(-delta.x(), 0, deleteButtonWidth() * 3 / 2));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (m_swallowPress) {
            m_swallowPress = false;
            return true;
        }
        if (m_swiping) {
            m_swiping = false;
            // Snaps open from half the width: with 90, a shift of 45 opens and 44 closes.
            if (m_swipeShift >= deleteButtonWidth() / 2)
                animateSwipeShift(deleteButtonWidth(), {});
            else
                hideDeleteButton();
            return true;
        }
        break;
    }
    case QEvent::ContextMenu: {
        // A context menu request opens the button of the row under it if editable; the event is
        // always consumed.
        if (const auto path = indexPathForRowAt(static_cast<QContextMenuEvent*>(event)->pos()))
            showDeleteButton(*path);
        return true;
    }
    default:
        break;
    }
    return ScrollView::viewportEvent(event);
}

void TableView::showEvent(QShowEvent* event) {
    ScrollView::showEvent(event);
    // layoutRows skips hidden tables, so placement and any width change while hidden are caught up
    // here.
    followWidth();
    layoutRows();
}

void TableView::resizeEvent(QResizeEvent* event) {
    ScrollView::resizeEvent(event);
    followWidth();
}

void TableView::followWidth() {
    if (viewport()->width() == m_laidOutWidth)
        return;
    // Self-sized heights are asked again at the new width; other heights do not depend on width,
    // so only the content width follows.
    if (m_measuresCells) {
        // Self-sized rows were measured at the old width.
        m_heightCache.clear();
        recycleAll();
        rebuildLayout();
        return;
    }
    m_laidOutWidth = viewport()->width();
    setContentSize(QSize(m_laidOutWidth, contentSize().height()));
}
