/*
 * Drives the shared address-book page and leaves the data to subclasses through the pure virtuals.
 * viewDidLoad builds a list area where the table is stacked over the empty and network-error
 * labels, puts an add button below it, and starts a load. Table callbacks and taps go to the
 * subclass hooks. After each load, showLoadedList or the listFailed callback picks which look
 * shows and ends the pull-to-refresh. Callbacks that may outlive the page hold a QPointer and do
 * nothing once it is gone.
 */
#include "member/AddressBookViewController.h"

#include "member/AddressCell.h"
#include "platform/TableView.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kCellIdentifier = QStringLiteral("ServiceAddressCell");

QLabel* stateView(const QString& name, const QString& text, QWidget* parent) {
    auto* view = new QLabel(text, parent);
    view->setObjectName(name);
    view->setAlignment(Qt::AlignCenter);
    view->setStyleSheet(QStringLiteral("color: #999999; font-size: 15px;"));
    view->hide();
    return view;
}

} // namespace

AddressBookViewController::AddressBookViewController(const QString& title, QWidget* parent)
    : BackViewController(parent), m_title(title) {}

void AddressBookViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    // This runs before initUI, while m_tableView is still null, so it returns without registering
    // or setting the flag. The call inside initUI is the one that registers.
    registerCell();
    initUI();
    QPointer<AddressBookViewController> self(this);
    // The refresh header keeps this callback, so it holds a QPointer rather than this. A pull
    // after the page is deleted does nothing.
    m_tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    loadNewData();
}

void AddressBookViewController::registerCell() {
    // The flag makes later calls, such as the one at the start of every heightForRow, a no-op once
    // the cell factory is in place.
    if (m_isRegisterCell || !m_tableView)
        return;
    m_isRegisterCell = true;
    m_tableView->registerCell(kCellIdentifier, [this] { return makeCell(); });
}

void AddressBookViewController::initUI() {
    setTitle(m_title);

    auto* listArea = new QWidget;
    m_notAddressView =
        stateView(QStringLiteral("notAddressView"), QStringLiteral("您还没有添加地址"), listArea);
    m_networkErrorView =
        stateView(QStringLiteral("networkErrorView"), QStringLiteral("网络错误，请下拉刷新"), listArea);
    m_tableView = new TableView(listArea);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    auto* stack = new QGridLayout(listArea);
    stack->setContentsMargins(0, 0, 0, 0);
    // The state views lie behind the table and show through it while it is clear.
    stack->addWidget(m_notAddressView, 0, 0);
    stack->addWidget(m_networkErrorView, 0, 0);
    stack->addWidget(m_tableView, 0, 0);
    m_tableView->raise();
    registerCell();

    auto* addButton = new QPushButton(QStringLiteral("+ 新增地址"));
    addButton->setObjectName(QStringLiteral("addView"));
    addButton->setFixedHeight(49);
    addButton->setStyleSheet(QStringLiteral(
        "background: white; color: #1A9EF2; font-size: 16px; border: none; border-top: 1px solid #dddddd;"));
    connect(addButton, &QPushButton::clicked, this, &AddressBookViewController::addAddressTapGesture);
    m_addView = addButton;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(listArea, 1);
    layout->addWidget(m_addView);
    // The table starts clear, so whichever label the first load shows is not hidden behind it.
    m_tableView->setBackgroundColor(Qt::transparent);
}

void AddressBookViewController::loadNewData() {
    requestList();
}

void AddressBookViewController::showLoadedList() {
    // Any arriving reply clears an earlier error view, whether it succeeded or not; the empty
    // label then follows the count.
    m_networkErrorView->hide();
    showRowsOrEmpty();
    m_tableView->reloadData();
    m_tableView->refreshHeader()->endRefreshing();
}

NetworkManager::Failure AddressBookViewController::listFailed() {
    QPointer<AddressBookViewController> self(this);
    return [self](const HttpError&) {
        if (!self)
            return;
        // The error view replaces the empty one only when there is nothing to show. Rows from an
        // earlier load stay on screen after a failed reload.
        if (self->addressCount() == 0) {
            self->m_networkErrorView->show();
            self->m_notAddressView->hide();
            self->m_tableView->setBackgroundColor(Qt::transparent);
        }
        self->m_tableView->refreshHeader()->endRefreshing();
    };
}

void AddressBookViewController::showRowsOrEmpty() {
    const bool hasRows = addressCount() > 0;
    m_notAddressView->setVisible(!hasRows);
    m_tableView->setBackgroundColor(hasRows ? colorWithHexString(QStringLiteral("#eff4f7"), 1.0)
                                            : QColor(Qt::transparent));
}

int AddressBookViewController::numberOfRows(TableView& tableView, int) {
    // This only turns the table grey. Going back to clear is left to showRowsOrEmpty and
    // listFailed.
    if (addressCount() > 0)
        tableView.setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    return addressCount();
}

TableViewCell* AddressBookViewController::cellForRow(TableView& tableView, const IndexPath& indexPath) {
    auto* cell = static_cast<AddressCell*>(tableView.dequeueReusableCell(kCellIdentifier));
    // The tag records the row at binding time. editAddressButtonClick checks it again because the
    // list may change before the tap.
    cell->tag = indexPath.row;
    QPointer<AddressBookViewController> self(this);
    cell->editClicked = [self](int tag) {
        if (self)
            self->editAddressButtonClick(tag);
    };
    bindCell(cell, indexPath.row);
    return cell;
}

int AddressBookViewController::heightForRow(TableView& tableView, const IndexPath& indexPath) {
    registerCell();
    return tableView.heightForCell(kCellIdentifier, [&](TableViewCell* cell) {
        bindCell(static_cast<AddressCell*>(cell), indexPath.row);
    });
}

int AddressBookViewController::heightForHeader(TableView&, int) {
    return 6;
}

int AddressBookViewController::heightForFooter(TableView&, int) {
    return 6;
}

void AddressBookViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    tableView.deselectRow(indexPath, false);
    // Only the checkout picker (type 0) acts on a tap, and only for a row still in the list. Hub
    // lists just clear the highlight.
    if (type == 0 && indexPath.row < addressCount())
        pickRow(indexPath.row);
}

void AddressBookViewController::addAddressTapGesture() {
    startAdding();
}

void AddressBookViewController::editAddressButtonClick(int tag) {
    // After a reload shrinks the list, a tag left over from a longer list is out of range, and
    // such taps are dropped.
    if (tag >= 0 && tag < addressCount())
        startEditing(tag);
}
