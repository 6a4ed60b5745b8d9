/*
 * Builds the card shared by the service order rows: a white panel on the grey row, a blue marker
 * with the service name, a hairline, a table of the order's lines and the total labels. The cell
 * serves as the data source of its own line table. fillCard points categoryList at the order's
 * lines and reloads the table. Once cellHeight is set, sizeCard fits the card and the table to a
 * line count, lets the subclass place its controls under the lines through
 * initTableViewBackControls, and reloads again.
 */
#include "orders/ServiceOrderCardCell.h"

#include "models/VLOrder.h"
#include "orders/CategoryTableViewCell.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {

// The card spans the whole window width; hairlines are inset 14 on each side of it.
constexpr int W = Window::kWidth;
// The line table starts one pixel below the header's hairline at y 39.
constexpr int kLinesTop = 40;

} // namespace

ServiceOrderCardCell::ServiceOrderCardCell(const QString& reuseIdentifier, const QString& lineIdentifier,
                                           double initialHeight, int cardTop, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent), cellHeight(initialHeight), m_lineIdentifier(lineIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));

    mainView = new QWidget(this);
    mainView->setObjectName(QStringLiteral("mainView"));
    // The card is 6 shorter than the cell, so the grey background shows as the gap to the next
    // row; a cellHeight of 200 gives a card 194 high.
    mainView->setGeometry(0, cardTop, W, int(cellHeight) - 6);
    fillBackground(mainView, Qt::white);

    // A 2-by-20 bar used as the blue marker; the name label starts 12 to its right, at x 26.
    pointLabel = plainLabel(QStringLiteral("pointLabel"), mainView, QRect(14, 10, 2, 20), 14);
    fillBackground(pointLabel, colorWithHexString(QStringLiteral("#1a9ef2"), 1.0));
    orderClassifyLabel = plainLabel(QStringLiteral("orderClassifyLabel"), mainView,
                                    QRect(pointLabel->x() + 12, 13, 100, 14), 14);
    setLabelTextColor(orderClassifyLabel, colorWithHexString(QStringLiteral("#1a9ef2"), 1.0));
    lineLabel1 = hairline(QStringLiteral("lineLabel1"), mainView, 39);

    tableView = new TableView(mainView);
    tableView->setObjectName(QStringLiteral("tableView"));
    // The height of 140 only lasts until sizeCard sets it to kHeight times the line count.
    tableView->setGeometry(0, kLinesTop, W, 140);
    tableView->setRowHeight(CategoryTableViewCell::kHeight);
    tableView->setScrollEnabled(false);
    // The whole card is the list's row: a tap on a line is a tap on the order.
    tableView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The lambda gets its own copy of the identifier, so the factory does not read a member of
    // this cell.
    const QString identifier = m_lineIdentifier;
    tableView->registerCell(identifier, [identifier] { return new CategoryTableViewCell(identifier); });
    tableView->setDataSource(this);

    // Both total labels start with an empty rectangle; linesBottom gives the y where the parts
    // under the lines begin.
    sumTextLabel = plainLabel(QStringLiteral("sumTextLabel"), mainView, QRect(), 12);
    sumTextLabel->setText(QStringLiteral("合计："));
    setLabelTextColor(sumTextLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    sumLabel = plainLabel(QStringLiteral("sumLabel"), mainView, QRect(), 12);
    setLabelTextColor(sumLabel, colorWithHexString(QStringLiteral("#ffc108"), 1.0));
}

ServiceOrderCardCell::~ServiceOrderCardCell() {
    // The table is deleted later, with the cell's children, so its data source is cleared first to
    // stop it calling into a cell that is being destroyed.
    tableView->setDataSource(nullptr);
}

QLabel* ServiceOrderCardCell::hairline(const QString& objectName, QWidget* parent, int y) {
    // A 1-high label filled grey, W minus 28 wide so that it keeps a 14 inset on both sides.
    QLabel* line = plainLabel(objectName, parent, QRect(14, y, W - 28, 1), 1);
    fillBackground(line, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    return line;
}

void ServiceOrderCardCell::fillCard(const VLOrder& order) {
    m_orderId = order.orderId;
    // The list is shared with the order, and numberOfRows and cellForRow read it from here.
    categoryList = order.categoryList;
    // At once: the line table may lay out again before the card is sized for the new lines, and it
    // must not ask for rows of the lines shown before.
    tableView->reloadData();
    orderClassifyLabel->setText(order.secondCategoryName);
    // The amount always gets two decimals, so 35.5 shows as "35.50" followed by the currency sign.
    sumLabel->setText(QStringLiteral("%1元").arg(order.amount, 0, 'f', 2));
}

void ServiceOrderCardCell::sizeCard(int count) {
    // Uses whatever cellHeight the subclass has set before this call.
    mainView->resize(W, int(cellHeight) - 6);
    tableViewCount = count;
    // For 3 lines the table is 3 times CategoryTableViewCell::kHeight high.
    tableView->resize(W, CategoryTableViewCell::kHeight * count);
    // Runs after the resize, so the subclass sees the final linesBottom.
    initTableViewBackControls();
    tableView->reloadData();
}

int ServiceOrderCardCell::linesBottom() const {
    // With the table at y 40 and two lines, this is 40 plus 2 times the line height.
    return tableView->y() + tableView->height();
}

int ServiceOrderCardCell::numberOfRows(TableView&, int) {
    // Never more rows than lines, whatever count the card was sized for.
    return qMin(tableViewCount, int(categoryList->size()));
}

TableViewCell* ServiceOrderCardCell::cellForRow(TableView& table, const IndexPath& indexPath) {
    // Only CategoryTableViewCell is registered under m_lineIdentifier, so the cast holds.
    auto* cell = static_cast<CategoryTableViewCell*>(table.dequeueReusableCell(m_lineIdentifier));
    // The row is always below categoryList's size, because numberOfRows never reports more rows
    // than the list holds.
    cell->fillDataWithOrderCategroy(*categoryList->at(indexPath.row));
    return cell;
}
