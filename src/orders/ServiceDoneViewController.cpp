/*
 * The service order history page: it asks for a first page of orders, then further pages after the
 * last order held, and keeps a chosen flag beside each row. A tap on the right bar button, which
 * the hub may also show, turns edit mode on: a bar slides up from the bottom with choose-all and
 * delete. A confirmed delete sends the chosen ids in one request and removes those rows only once
 * the server reports success. Each network callback holds the page through a QPointer and does
 * nothing once the page is gone, and an order-changed notification reloads the first page.
 */
#include "orders/ServiceDoneViewController.h"

#include "api/NetworkManager.h"
#include "orders/OrderHistoryTableViewCell.h"
#include "orders/OrderHub.h"
#include "orders/ServiceDoneViewControllerDelegate.h"
#include "orders/ServiceOrderListPages.h"
#include "platform/Animation.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/NavigationItem.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVariantAnimation>

namespace {

// The 20 by 20 icon for a chosen or unchosen state, used by both the row buttons and the
// choose-all button.
QIcon choiceIcon(bool chosen) {
    return iconNamed(chosen ? QStringLiteral("page_choice_selected") : QStringLiteral("page_choice_normal"),
                     QSize(20, 20));
}

} // namespace

ServiceDoneViewController::ServiceDoneViewController(OrderHub* hub, QWidget* parent)
    : OrderListViewController(parent), m_hub(hub) {
    setObjectName(QStringLiteral("serviceDonePage"));
}

void ServiceDoneViewController::viewDidLoad() {
    OrderListViewController::viewDidLoad();
    setupNavigationItem();
    initUI();
    QPointer<ServiceDoneViewController> self(this);
    // Cells are reused for different orders, so the click handler looks up the button's row when
    // it is clicked rather than when the cell was made.
    tableView->registerCell(kCellIdentifier, [self] {
        auto* cell = new OrderHistoryTableViewCell(kCellIdentifier);
        QPointer<OrderHistoryTableViewCell> row(cell);
        connect(cell->editButton, &QPushButton::clicked, self, [self, row] {
            if (!self || !row)
                return;
            // The row the button sits in now, whatever it showed when it was made.
            if (const auto indexPath = self->tableView->indexPathForCell(row))
                self->editButtonClick(indexPath->row);
        });
        return cell;
    });
    // Pulling the header asks for the first page again and drops the choices.
    tableView->setRefreshHeader(new RefreshHeader([self] {
        if (self)
            self->loadNewData();
    }));
    // The footer asks for the page after the last order held.
    tableView->setRefreshFooter(new RefreshFooter([self] {
        if (self)
            self->loadMoreData();
    }));
    // The footer starts hidden; the first page is asked for by starting the header's refresh.
    tableView->refreshFooter()->hide();
    tableView->refreshHeader()->beginRefreshing();
    // Any change to a service order reloads the first page through reloadData, so the rows chosen
    // so far are dropped.
    NotificationCenter::defaultCenter().addObserver(ServiceOrderListPages::kOrderChangedNotification, this,
                                                    [self](const Notification&) {
                                                        if (self)
                                                            self->reloadData();
                                                    });
}

void ServiceDoneViewController::setupNavigationItem() {
    navigationItem()->setTitle(QStringLiteral("历史订单"));
    QPointer<ServiceDoneViewController> self(this);
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(imageNamed(QStringLiteral("nav_back")), [self] {
            if (self)
                self->backToViewController();
        }));
    // The button is only stored here; showRightBarButton puts it on the bar and hands it to the
    // hub.
    rightBarButton = BarButtonItem::withTitle(QStringLiteral("编辑"), [self] {
        if (self)
            self->editOrderButtonClick();
    });
}

void ServiceDoneViewController::initUI() {
    tableView->setContentInset(QMargins(0, 6, 0, 0));

    clearView = new QWidget(this);
    clearView->setObjectName(QStringLiteral("clearView"));
    fillBackground(clearView, Qt::white);
    // A one-pixel grey separator along the top edge of the edit bar.
    clearLineLabel = plainLabel(QStringLiteral("lineLabel"), clearView, QRect(0, 0, width(), 1), 1);
    fillBackground(clearLineLabel, colorWithHexString(QStringLiteral("#dddddd"), 1.0));

    allChooseButton = new QPushButton(QStringLiteral("全选"), clearView);
    allChooseButton->setObjectName(QStringLiteral("allChooseButton"));
    allChooseButton->setIcon(choiceIcon(false));
    allChooseButton->setIconSize(QSize(20, 20));
    allChooseButton->setCursor(Qt::PointingHandCursor);
    allChooseButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                                  " color: #333333; font-size: 14px; text-align: left; }"));
    connect(allChooseButton, &QPushButton::clicked, this, &ServiceDoneViewController::allChooseButtonClick);

    clearButton = new QPushButton(QStringLiteral("删除"), clearView);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    clearButton->setCursor(Qt::PointingHandCursor);
    clearButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; background: #1A9EF2;"
                       " color: white; font-size: 14px; }"));
    connect(clearButton, &QPushButton::clicked, this, &ServiceDoneViewController::clearButtonClick);

    // The space is already -56, so this only lays the bar out, just below the page.
    setClearViewBottomSpace(-kClearViewHeight);
}

void ServiceDoneViewController::resizeEvent(QResizeEvent* event) {
    OrderListViewController::resizeEvent(event);
    layoutClearView();
}

QRect ServiceDoneViewController::tableFrame() const {
    // The table ends where the edit bar begins.
    return QRect(0, 0, width(), height() - kClearViewHeight - clearViewBottomSpace);
}

void ServiceDoneViewController::layoutClearView() {
    if (!clearView)
        return;
    // Worked example: with a height of 600, a space of -56 puts the bar at y 600, just out of
    // sight, and a space of 0 puts it at y 544.
    clearView->setGeometry(0, height() - kClearViewHeight - clearViewBottomSpace, width(), kClearViewHeight);
    clearLineLabel->setGeometry(0, 0, width(), 1);
    allChooseButton->setGeometry(14, 0, 100, kClearViewHeight);
    clearButton->setGeometry(width() - 14 - 100, 10, 100, kClearViewHeight - 20);
    // The table is resized with every step of the slide; while the bar is hidden its height is 600
    // - 56 + 56, the whole page.
    tableView->setGeometry(tableFrame());
}

void ServiceDoneViewController::setClearViewBottomSpace(int space) {
    // A slide still running is stopped so that two animations never write clearViewBottomSpace at
    // once; the new one starts from wherever the old one stopped.
    if (m_barAnimation)
        m_barAnimation->stop();
    const int from = clearViewBottomSpace;
    QPointer<ServiceDoneViewController> self(this);
    m_barAnimation = Animation::run(this, kEditMs, [self, from, space](double progress) {
        if (!self)
            return;
        // Example: sliding from -56 to 0, progress 0.5 gives -28.
        self->clearViewBottomSpace = from + int((space - from) * progress);
        self->layoutClearView();
    });
    // If no animation could be started, the bar jumps straight to its end position.
    if (!m_barAnimation) {
        clearViewBottomSpace = space;
        layoutClearView();
    }
}

void ServiceDoneViewController::reloadData() {
    loadNewData();
}

void ServiceDoneViewController::loadNewData() {
    loadFirstPage(false);
}

void ServiceDoneViewController::ordersMovedIn() {
    loadFirstPage(true);
}

void ServiceDoneViewController::loadFirstPage(bool keepChoices) {
    QPointer<ServiceDoneViewController> self(this);
    // The ticket travels back with the reply so that the base class can match the reply to this
    // request.
    const ListReplies::Ticket ticket = firstPageAsked();
    NetworkManager::sharedInstance().orderHistoryListWithPageSize(
        kFirstPageSize, 0,
        [self, ticket, keepChoices](const QJsonObject& reply, const RecordList<VLOrder>& orders) {
            if (self)
                self->firstPageArrived(ticket, reply, orders, keepChoices);
        },
        [self, ticket](const HttpError&) {
            if (self)
                self->loadFailed(ticket);
        });
}

void ServiceDoneViewController::firstPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                                 const RecordList<VLOrder>& orders, bool keepChoices) {
    // The base class runs this lambda to swap in the new rows. Chosen rows are collected by order
    // id before the list is replaced, so each choice follows its order to its new row, and a
    // chosen order that is missing from the new page is dropped.
    OrderListViewController::firstPageArrived(ticket, reply, [&] {
        // New rows start unchosen, in or out of edit mode. A load the customer did not ask for
        // leaves the rows they had chosen chosen.
        QSet<qint64> chosen;
        for (qsizetype row = 0; keepChoices && row < orderList->size(); ++row) {
            if (selectCells.value(row))
                chosen.insert(orderList->at(row)->orderId);
        }
        // Choose-all comes back only if every new row is still chosen. For example, 3 of 3 chosen
        // and a refresh that brings 4 rows leaves one row false, so choose-all stays off.
        const bool allWereChosen = keepChoices && isAllChoose;
        orderList = orders;
        // Rebuilt at the new length so that selectCells stays as long as orderList.
        selectCells = QList<bool>(orderList->size(), false);
        // This also fills every flag with false and resets the choose-all icon; the loop below
        // then restores the kept choices.
        setAllChoose(false);
        for (qsizetype row = 0; row < orderList->size(); ++row)
            selectCells[row] = chosen.contains(orderList->at(row)->orderId);
        if (allWereChosen && !orderList->isEmpty() && !selectCells.contains(false))
            setAllChoose(true);
    });
    // With nothing left to choose the edit bar would have no way to be closed.
    if (isEdit && orderList->isEmpty())
        leaveEditMode();
}

void ServiceDoneViewController::loadMoreData() {
    // With no order held there is nothing to page after: the first page is asked for again.
    const qint64 cursor = orderList->isEmpty() ? 0 : orderList->last()->orderId;
    QPointer<ServiceDoneViewController> self(this);
    const ListReplies::Ticket ticket = nextPageAsked();
    NetworkManager::sharedInstance().orderHistoryListWithPageSize(
        kNextPageSize, cursor,
        [self, ticket](const QJsonObject& reply, const RecordList<VLOrder>& page) {
            if (self)
                self->nextPageArrived(ticket, reply, page);
        },
        [self](const HttpError&) {
            if (self)
                self->nextPageFailed();
        });
}

void ServiceDoneViewController::nextPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                                const RecordList<VLOrder>& page) {
    OrderListViewController::nextPageArrived(ticket, reply, [&] {
        // Pages are appended unchosen, so both lists stay the same length; the count returned goes
        // to the base class.
        orderList->append(*page);
        selectCells.append(QList<bool>(page->size(), false));
        return int(page->size());
    });
}

std::optional<BarButtonItem> ServiceDoneViewController::hubBarButtonItem() const {
    // The hub gets the button only while it is shown.
    return m_rightShown ? std::optional<BarButtonItem>(rightBarButton) : std::nullopt;
}

void ServiceDoneViewController::showRightBarButton(bool shown) {
    // An unchanged state returns early, so the hub is not told on every table reload (numberOfRows
    // calls this each time).
    if (shown == m_rightShown && m_rightTitle == rightBarButton.title)
        return;
    m_rightShown = shown;
    m_rightTitle = rightBarButton.title;
    navigationItem()->setRightBarButtonItem(hubBarButtonItem());
    if (m_hub)
        m_hub->hubBarButtonItemChanged();
}

void ServiceDoneViewController::editOrderButtonClick() {
    // A second tap leaves edit mode; entering it needs at least one row.
    if (isEdit) {
        leaveEditMode();
    } else if (!orderList->isEmpty()) {
        isEdit = true;
        rightBarButton.title = QStringLiteral("取消");
        showRightBarButton(true);
        setClearViewBottomSpace(0);
    }
    // Each cell is rebuilt so that it shows or hides its choose button.
    tableView->reloadData();
    // With fewer rows than a first page holds, there is no further page to ask for.
    if (orderList->size() < kFirstPageSize)
        tableView->refreshFooter()->hide();
}

void ServiceDoneViewController::leaveEditMode() {
    isEdit = false;
    rightBarButton.title = QStringLiteral("编辑");
    showRightBarButton(!orderList->isEmpty());
    setClearViewBottomSpace(-kClearViewHeight);
    // Leaving edit mode clears every choice.
    setAllChoose(false);
}

void ServiceDoneViewController::setAllChoose(bool chosen) {
    isAllChoose = chosen;
    allChooseButton->setIcon(choiceIcon(chosen));
    selectCells.fill(chosen);
}

// An index outside the list is ignored.
void ServiceDoneViewController::editButtonClick(int row) {
    if (row < 0 || row >= selectCells.size())
        return;
    selectCells[row] = !selectCells[row];
    // Only the visible cell's icon changes, with no full reload; a row whose cell is not shown
    // gets its icon the next time cellForRow fills it.
    if (auto* cell = static_cast<OrderHistoryTableViewCell*>(tableView->cellForRowAtIndexPath({0, row})))
        cell->editButton->setIcon(choiceIcon(selectCells[row]));
}

void ServiceDoneViewController::allChooseButtonClick() {
    setAllChoose(!isAllChoose);
    tableView->reloadData();
}

// Example: ids 12 and 34 give "12,34"; no ids give an empty string.
QString ServiceDoneViewController::deleteOrderIdsStringWithArray(const QList<qint64>& ids) {
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return parts.join(QLatin1Char(','));
}

void ServiceDoneViewController::clearButtonClick() {
    // While a delete is in flight, the delete button does nothing.
    if (m_deleting)
        return;
    auto* alert =
        new VLAlertView(QStringLiteral("确定删除订单？"), QStringLiteral("取消"), QStringLiteral("确定"));
    QPointer<ServiceDoneViewController> self(this);
    // Index 1 is the confirm button. The chosen rows are read only at confirm time, and m_deleting
    // is checked again because another delete may have started while the alert was open.
    alert->setButtonClick([self](int index) {
        if (!self || index != 1 || self->m_deleting)
            return;
        self->deleteOrderIds.clear();
        for (int row = 0; row < self->orderList->size(); ++row) {
            if (self->selectCells.value(row))
                self->deleteOrderIds.append(self->orderList->at(row)->orderId);
        }
        self->deleteOrders(self->deleteOrderIds);
    });
    alert->show();
}

void ServiceDoneViewController::deleteOrders(const QList<qint64>& ids) {
    // The flag is cleared in both the success and the failure callback.
    m_deleting = true;
    VLProgressHUD::showLoadingText(QStringLiteral("加载中..."));
    QPointer<ServiceDoneViewController> self(this);
    NetworkManager::sharedInstance().deleteOrderHistoryWithOrderIds(
        deleteOrderIdsStringWithArray(ids),
        [self, ids](const QJsonObject& reply) {
            if (!self)
                return;
            self->m_deleting = false;
            // A reply that reports failure leaves the rows and edit mode as they were.
            if (!NetworkManager::succeeded(reply)) {
                VLProgressHUD::showFailureText(QStringLiteral("删除失败"));
                return;
            }
            VLProgressHUD::showSuccessText(QStringLiteral("删除成功"));
            // The ids sent are used, not whatever rows are chosen now.
            self->ordersDeleted(ids);
        },
        [self](const HttpError&) {
            if (!self)
                return;
            self->m_deleting = false;
            VLProgressHUD::showFailureText(QStringLiteral("删除失败"));
        });
}

void ServiceDoneViewController::ordersDeleted(const QList<qint64>& ids) {
    // The rows of the ids sent, wherever a refresh in the meantime has put them; what is chosen
    // now may be other rows.
    const QSet<qint64> deleted(ids.begin(), ids.end());
    // Walking backwards means a removal never shifts rows that are still to be checked.
    for (qsizetype row = orderList->size() - 1; row >= 0; --row) {
        if (deleted.contains(orderList->at(row)->orderId)) {
            orderList->removeAt(row);
            selectCells.removeAt(row);
        }
    }
    rowsChangedByCustomer();
    // Before the edit bar moves: the table lays its rows out again as it shrinks or grows.
    tableView->reloadData();
    showRowsOrNoOrders();
    leaveEditMode();
    // A second reload after leaving edit mode, so that the cells drop their choose buttons.
    tableView->reloadData();
}

int ServiceDoneViewController::numberOfRows(TableView&, int) {
    // Every table reload keeps the edit button in step with whether any rows exist.
    showRightBarButton(!orderList->isEmpty());
    return int(orderList->size());
}

TableViewCell* ServiceDoneViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto* cell = static_cast<OrderHistoryTableViewCell*>(table.dequeueReusableCell(kCellIdentifier));
    // Hidden while it changes shape, so that no half-filled card is painted.
    cell->mainView->hide();
    cell->fillDataWithOrder(*orderList->at(indexPath.row));
    cell->mainView->show();
    cell->edit(isEdit);
    // value() gives false for a row past the end of selectCells.
    cell->editButton->setIcon(choiceIcon(selectCells.value(indexPath.row)));
    return cell;
}

int ServiceDoneViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    return OrderHistoryTableViewCell::heightForOrder(*orderList->at(indexPath.row));
}

void ServiceDoneViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    // In edit mode a tap does not open the order; the row check skips an index beyond the list.
    if (isEdit || !delegate || indexPath.row >= orderList->size())
        return;
    delegate->serviceDoneViewController(*this, indexPath, orderList->at(indexPath.row));
}

void ServiceDoneViewController::backToViewController() {
    // Without a navigation controller, going back does nothing.
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}
