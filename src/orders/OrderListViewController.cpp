/*
 * Holds what every order list shares: a table over a no-orders view and a network-error view, and
 * the handling of server replies. Each load takes a ticket from m_replies and hands it back with
 * its reply; firstPageLands decides whether a whole-list or first-page reply may touch the rows,
 * nextPageBelongs whether a further page may be appended. listArrived also reports, through the
 * handler from setOrdersLeftHandler, an order that dropped out of the list.
 */
#include "orders/OrderListViewController.h"

#include "api/NetworkManager.h"
#include "platform/TableView.h"
#include "ui/ListTipView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <algorithm>

OrderListViewController::OrderListViewController(QWidget* parent) : ViewController(parent) {}

OrderListViewController::~OrderListViewController() {
    // Unhooks the table, which is deleted later with this widget's children, so it cannot call
    // back into a page already being torn down.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void OrderListViewController::viewDidLoad() {
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    // Made before the table, so that they lie behind it.
    notOrderView =
        listTipView(this, QStringLiteral("notOrderView"), QStringLiteral("您还没有相关订单"), ListTip::Empty);
    networkErrorView = listTipView(this, QStringLiteral("networkErrorView"),
                                   QStringLiteral("网络不给力，请下拉刷新"), ListTip::NetworkError);

    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    // Lays the new views out at once with the current size instead of waiting for the next resize.
    resizeEvent(nullptr);
}

void OrderListViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    for (QWidget* view : {notOrderView, networkErrorView}) {
        if (view)
            view->setGeometry(rect());
    }
    if (tableView)
        tableView->setGeometry(tableFrame());
}

void OrderListViewController::showTipView(QWidget* view) {
    notOrderView->setVisible(view == notOrderView);
    networkErrorView->setVisible(view == networkErrorView);
    // A clear table lets the tip view behind it show through.
    tableView->setBackgroundColor(Qt::transparent);
}

void OrderListViewController::showRowsOrNoOrders() {
    if (!hasRows())
        showTipView(notOrderView);
    else
        tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
}

void OrderListViewController::showNetworkErrorIfEmpty() {
    if (!hasRows())
        showTipView(networkErrorView);
}

bool OrderListViewController::firstPageLands(const ListReplies::Ticket& ticket, const QJsonObject& reply) {
    // A failed reply goes on only if it is the newest refresh, so the header is closed by the
    // latest load alone.
    if (!NetworkManager::succeeded(reply))
        return m_replies.isLatestRefresh(ticket);
    switch (m_replies.firstPageArrived(ticket)) {
    case ListReplies::FirstPage::Apply:
        return true;
    case ListReplies::FirstPage::AskAgain:
        // The header stays open until the rows asked for after the change come.
        loadNewData();
        return false;
    case ListReplies::FirstPage::Superseded:
        // A newer refresh is on its way; this reply is dropped.
        break;
    }
    return false;
}

void OrderListViewController::listArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                          const std::function<void()>& replaceRows) {
    if (!firstPageLands(ticket, reply))
        return;
    const QString code = reply.value(QLatin1String("code")).toString();
    bool ordersLeft = false;
    if (code == QLatin1String("000000")) {
        // Ids before and after the swap: before {5, 7} and after {7, 9} loses 5, which sets
        // ordersLeft; a new id alone does not.
        const QList<qint64> before = orderIds();
        replaceRows();
        const QList<qint64> after = orderIds();
        ordersLeft = std::any_of(before.begin(), before.end(),
                                 [&after](qint64 orderId) { return !after.contains(orderId); });
        showRowsOrNoOrders();
    } else if (code == QLatin1String("999998")) {
        VLProgressHUD::showText(QStringLiteral("您尚未登录~"));
    } else {
        VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
    }
    // Runs for every reply that lands, so the header closes whether or not the rows changed.
    tableView->reloadData();
    tableView->refreshHeader()->endRefreshing();
    if (ordersLeft && m_ordersLeft)
        m_ordersLeft();
}

void OrderListViewController::loadFailed(const ListReplies::Ticket& ticket) {
    // A stale failure is ignored; the header stays open for the newer load.
    if (!m_replies.isLatestRefresh(ticket))
        return;
    showNetworkErrorIfEmpty();
    VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
    tableView->refreshHeader()->endRefreshing();
}

void OrderListViewController::firstPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                               const std::function<void()>& replaceRows) {
    if (!firstPageLands(ticket, reply))
        return;
    if (NetworkManager::succeeded(reply)) {
        replaceRows();
        showRowsOrNoOrders();
    }
    tableView->reloadData();
    tableView->refreshHeader()->endRefreshing();
    // Shown only when the rows fill a first page: 20 rows keep it, 13 mean the server had no more.
    // After a failed reply it follows the rows kept.
    tableView->refreshFooter()->setVisible(rowCount() >= kFirstPageSize);
}

void OrderListViewController::nextPageArrived(const ListReplies::Ticket& ticket, const QJsonObject& reply,
                                              const std::function<int()>& appendRows) {
    RefreshFooter* footer = tableView->refreshFooter();
    // Closed before any check, so a dropped or failed reply still stops the spinner.
    footer->endRefreshing();
    if (!NetworkManager::succeeded(reply) || !m_replies.nextPageBelongs(ticket))
        return;
    const int appended = appendRows();
    // Rows that come into an empty list cover its tip view.
    if (appended > 0)
        showRowsOrNoOrders();
    tableView->reloadData();
    // An empty further page marks the end of the list: the customer is told and the footer goes.
    if (appended == 0) {
        VLProgressHUD::showText(QStringLiteral("没有更多数据了"));
        footer->hide();
    }
}

void OrderListViewController::nextPageFailed() {
    VLProgressHUD::showFailureText(QStringLiteral("刷新失败"));
    tableView->refreshFooter()->endRefreshing();
}
