/*
 * Lays out a sectioned grid and keeps widgets only for what is on screen. rebuildLayout asks the
 * data source for counts and computes each section's header, item start, items per line and spread
 * spacing along the scroll axis, then sets the content size. layoutItems turns the scroll offset
 * into the lines in view, trims what left view through the shared reuse queue and asks the data
 * source for the rest. Taps and presses match only items that currently have cells.
 */
#include "platform/CollectionView.h"

#include "platform/CollectionViewDataSource.h"
#include "platform/CollectionViewDelegate.h"

#include <algorithm>
#include <cmath>

CollectionView::CollectionView(QWidget* parent) : ScrollView(parent) {}

CollectionView::~CollectionView() {
    // Screens own their data sources; none is asked anything while the widgets go.
    m_dataSource = nullptr;
    m_delegate = nullptr;
}

// Replacing the source reloads at once, so every widget from the old source is recycled before the
// new one is asked anything.
void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    m_dataSource = dataSource;
    reloadData();
}

void CollectionView::setScrollDirection(ScrollDirection direction) {
    m_direction = direction;
    rebuildLayout();
}

void CollectionView::setItemSize(QSize size) {
    m_itemSize = size;
    rebuildLayout();
}

void CollectionView::setMinimumInteritemSpacing(int spacing) {
    m_interitemSpacing = spacing;
    rebuildLayout();
}

void CollectionView::setMinimumLineSpacing(int spacing) {
    m_lineSpacing = spacing;
    rebuildLayout();
}

void CollectionView::setSectionInset(QMargins inset) {
    m_sectionInset = inset;
    rebuildLayout();
}

void CollectionView::setHeaderReferenceSize(QSize size) {
    m_headerSize = size;
    rebuildLayout();
}

void CollectionView::registerCell(const QString& identifier, std::function<CollectionViewCell*()> factory) {
    m_queue.registerFactory(identifier,
                            [factory = std::move(factory)]() -> ReusableView* { return factory(); });
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier) {
    return qobject_cast<CollectionViewCell*>(m_queue.dequeue(identifier));
}

void CollectionView::registerHeader(const QString& identifier, std::function<ReusableView*()> factory) {
    m_queue.registerFactory(identifier, std::move(factory));
}

ReusableView* CollectionView::dequeueReusableHeader(const QString& identifier) {
    return m_queue.dequeue(identifier);
}

// The highlight is dropped because its path may not exist in the new data, and every widget goes
// back to the queue before the layout asks for new ones.
void CollectionView::reloadData() {
    m_highlighted.reset();
    recycleAll();
    rebuildLayout();
    settle(false);
}

int CollectionView::numberOfItems(int section) const {
    return section >= 0 && section < numberOfSections() ? m_sections[section].items : 0;
}

QRect CollectionView::fromAxes(int main, int cross, int mainLength, int crossLength) const {
    return vertical() ? QRect(cross, main, crossLength, mainLength)
                      : QRect(main, cross, mainLength, crossLength);
}

QRect CollectionView::rectForItem(const IndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= numberOfItems(indexPath.section))
        return {};
    const Section& section = m_sections[indexPath.section];
    const int line = indexPath.row / section.perLine;
    const int place = indexPath.row % section.perLine;
    const int crossStart = vertical() ? m_sectionInset.left() : m_sectionInset.top();
    const int main = section.itemsStart + line * (itemMain() + m_lineSpacing);
    // Spacing is fractional and rounded per place: with 62.5 between item starts, place 1 lands at
    // inset + 63 and place 2 at inset + 125.
    const int cross =
        crossStart + static_cast<int>(std::lround(place * (itemCross() + section.crossSpacing)));
    return fromAxes(main, cross, itemMain(), itemCross());
}

QRect CollectionView::rectForHeader(int section) const {
    if (section < 0 || section >= numberOfSections() || m_sections[section].header == 0)
        return {};
    // Headers span the whole viewport across, ignoring the section inset.
    const int crossLength = vertical() ? viewport()->width() : viewport()->height();
    return fromAxes(m_sections[section].start, 0, m_sections[section].header, crossLength);
}

void CollectionView::rebuildLayout() {
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSections(*this)) : 0;
    const int crossLength = vertical() ? viewport()->width() : viewport()->height();
    m_builtCrossLength = crossLength;
    const int insetBefore = vertical() ? m_sectionInset.top() : m_sectionInset.left();
    const int insetAfter = vertical() ? m_sectionInset.bottom() : m_sectionInset.right();
    const int crossInsets = vertical() ? m_sectionInset.left() + m_sectionInset.right()
                                       : m_sectionInset.top() + m_sectionInset.bottom();
    // A viewport 320 px wide with 10 px insets on each side leaves 300.
    const int room = std::max(0, crossLength - crossInsets);
    m_sections.assign(sections, {});
    int position = 0;
    for (int s = 0; s < sections; ++s) {
        Section& section = m_sections[s];
        section.start = position;
        section.header = std::max(0, vertical() ? m_headerSize.height() : m_headerSize.width());
        section.itemsStart = position + section.header + insetBefore;
        section.items = std::max(0, m_dataSource->numberOfItems(*this, s));
        // As many items as fit with the minimum spacing, and at least one: (300 + 10) / (50 + 10)
        // = 5 items of 50 px.
        section.perLine =
            std::max(1, (room + m_interitemSpacing) / std::max(1, itemCross() + m_interitemSpacing));
        // Leftover room is spread between items, not at the edges: (300 - 5 * 50) / 4 = 12.5 px; a
        // single item per line gets none.
        section.crossSpacing =
            section.perLine > 1 ? double(room - section.perLine * itemCross()) / (section.perLine - 1) : 0;
        // Ceiling division: 12 items at 5 per line make 3 lines, 3 * 50 + 2 * 10 = 170 px long.
        const int lines = (section.items + section.perLine - 1) / section.perLine;
        const int itemsLength = lines > 0 ? lines * itemMain() + (lines - 1) * m_lineSpacing : 0;
        section.end = section.itemsStart + itemsLength + insetAfter;
        position = section.end;
    }
    // Drops cells whose row no longer exists after the counts changed, before layoutContent places
    // the rest.
    m_visible.keepIf([this](const IndexPath& path) { return path.row < numberOfItems(path.section); },
                     m_queue);
    setContentSize(vertical() ? QSize(viewport()->width(), position) : QSize(position, viewport()->height()));
    layoutContent();
}

void CollectionView::layoutContent() {
    ScrollView::layoutContent();
    layoutItems();
}

void CollectionView::layoutItems() {
    // A grid not on screen has no size worth laying out for yet.
    if (m_inLayout || !m_dataSource || !isVisible())
        return;
    // m_builtCrossLength is the cross length the sections were computed for; a resize that changes
    // it invalidates perLine and spacing.
    if (m_builtCrossLength != (vertical() ? viewport()->width() : viewport()->height())) {
        // Items per line follow the width (the height, sideways).
        rebuildLayout();
        return;
    }
    // Keeps this method from running again while cells below are created and placed.
    m_inLayout = true;
    const QPoint offset = contentOffset();
    const int visibleStart = vertical() ? offset.y() : offset.x();
    const int visibleEnd = visibleStart + (vertical() ? viewport()->height() : viewport()->width());
    // At least 1, so a zero-size item with no line spacing cannot divide by zero.
    const int lineStep = std::max(1, itemMain() + m_lineSpacing);

    std::vector<IndexPath> wanted;
    std::vector<int> headers;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& section = m_sections[s];
        if (section.end <= visibleStart)
            continue;
        // Sections are stacked in order, so the first one starting past the view ends the search.
        if (section.start >= visibleEnd)
            break;
        // A header is wanted while any part of it lies below the top edge of the view.
        if (section.header > 0 && section.start + section.header > visibleStart)
            headers.push_back(s);
        const int firstLine = std::max(0, (visibleStart - section.itemsStart) / lineStep);
        const int lastLine = (visibleEnd - 1 - section.itemsStart) / lineStep;
        if (visibleEnd <= section.itemsStart)
            continue;
        for (int line = firstLine; line <= lastLine; ++line)
            for (int place = 0; place < section.perLine; ++place) {
                const int item = line * section.perLine + place;
                // The last line may be only partly filled; lines past the count yield nothing.
                if (item >= section.items)
                    break;
                wanted.push_back({s, item});
            }
    }

    // Trimmed first, through the shared queue, ahead of the data source's cellForItem calls that
    // dequeue from that same queue.
    m_visible.keepOnly(wanted, m_queue);
    m_headers.keepOnly(headers, m_queue);
    for (const IndexPath& path : wanted) {
        bool isNew = false;
        CollectionViewCell* cell = m_visible.obtain(
            path, [&] { return m_dataSource->cellForItem(*this, path); }, viewport(), &isNew);
        if (!cell)
            continue;
        // Only a fresh cell takes the pressed state here, so one that scrolls in under a held
        // press shows it; kept cells already carry theirs.
        if (isNew)
            cell->setHighlighted(m_highlighted == path);
        cell->setGeometry(rectForItem(path).translated(-offset));
        cell->show();
    }
    for (int section : headers) {
        ReusableView* header = m_headers.obtain(
            section, [&] { return m_dataSource->viewForHeader(*this, section); }, viewport());
        if (!header)
            continue;
        header->setGeometry(rectForHeader(section).translated(-offset));
        header->show();
    }
    m_inLayout = false;
}

void CollectionView::recycleAll() {
    m_visible.releaseAll(m_queue);
    m_headers.releaseAll(m_queue);
}

std::optional<IndexPath> CollectionView::indexPathForItemAt(QPoint viewportPos) const {
    // Only cells in view are tested, and a point in the spacing between items finds nothing.
    const QPoint point = viewportPos + contentOffset();
    for (const IndexPath& path : m_visible.keys())
        if (rectForItem(path).contains(point))
            return path;
    return std::nullopt;
}

CollectionViewCell* CollectionView::cellForItem(const IndexPath& indexPath) const {
    return m_visible.find(indexPath);
}

std::vector<CollectionViewCell*> CollectionView::visibleCells() const {
    return m_visible.views();
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    return m_visible.keys();
}

ReusableView* CollectionView::headerForSection(int section) const {
    return m_headers.find(section);
}

void CollectionView::tapped(QPoint viewportPos) {
    const auto path = indexPathForItemAt(viewportPos);
    if (path && m_delegate)
        m_delegate->didSelectItem(*this, *path);
}

void CollectionView::pressChanged(QPoint viewportPos, bool down) {
    // The old highlight is always cleared first; a release ends here, while a press then
    // highlights the item under it if that item has a cell.
    if (m_highlighted) {
        if (CollectionViewCell* cell = cellForItem(*m_highlighted))
            cell->setHighlighted(false);
        m_highlighted.reset();
    }
    if (!down)
        return;
    m_highlighted = indexPathForItemAt(viewportPos);
    if (m_highlighted)
        if (CollectionViewCell* cell = cellForItem(*m_highlighted))
            cell->setHighlighted(true);
}

void CollectionView::showEvent(QShowEvent* event) {
    ScrollView::showEvent(event);
    // layoutItems returns early while hidden, so showing the grid is what creates its first cells.
    layoutItems();
}
