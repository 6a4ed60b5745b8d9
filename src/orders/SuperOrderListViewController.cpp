#include "orders/SuperOrderListViewController.h"

#include "orders/SuperOrderTableViewCell.h"
#include "platform/TableView.h"
#include "ui/ListTipView.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QJsonArray>

SuperOrderListViewController::SuperOrderListViewController(const QString& cellIdentifier, QWidget* parent)
    : ViewController(parent), m_cellIdentifier(cellIdentifier) {}

SuperOrderListViewController::~SuperOrderListViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void SuperOrderListViewController::viewDidLoad() {
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    // Made before the table, so that they lie behind it.
    notOrderView = listTipView(this, QStringLiteral("notOrderView"), QStringLiteral("您还没有相关订单"));
    networkErrorView =
        listTipView(this, QStringLiteral("networkErrorView"), QStringLiteral("网络不给力，请下拉刷新"));

    tableView = new TableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    tableView->setContentInset(QMargins(0, 6, 0, 0));
    tableView->setRowHeight(SuperOrderTableViewCell::kHeight);
    const QString identifier = m_cellIdentifier;
    tableView->registerCell(identifier, [this, identifier] {
        auto* cell = new SuperOrderTableViewCell(identifier);
        cellMade(cell);
        return cell;
    });
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    resizeEvent(nullptr);
}

void SuperOrderListViewController::resizeEvent(QResizeEvent* event) {
    ViewController::resizeEvent(event);
    for (QWidget* view : {static_cast<QWidget*>(tableView), notOrderView, networkErrorView}) {
        if (view)
            view->setGeometry(rect());
    }
}

bool SuperOrderListViewController::isSuccess(const QJsonObject& reply) {
    return reply.value(QLatin1String("code")).toString() == QLatin1String("000000");
}

RecordList<VLSuperOrder> SuperOrderListViewController::ordersOf(const QJsonObject& reply) {
    return Records::listFromJSON<VLSuperOrder>(
        reply.value(QLatin1String("datas")).toObject().value(QLatin1String("orderList")).toArray());
}

int SuperOrderListViewController::rowOfOrder(qint64 orderId) const {
    for (int row = 0; row < orderList->size(); ++row) {
        if (orderList->at(row)->orderId == orderId)
            return row;
    }
    return -1;
}

void SuperOrderListViewController::showTipView(QWidget* view) {
    notOrderView->setVisible(view == notOrderView);
    networkErrorView->setVisible(view == networkErrorView);
    tableView->setBackgroundColor(Qt::transparent);
}

void SuperOrderListViewController::showRowsOrNoOrders() {
    if (orderList->isEmpty())
        showTipView(notOrderView);
    else
        tableView->setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
}

void SuperOrderListViewController::showNetworkErrorIfEmpty() {
    if (orderList->isEmpty())
        showTipView(networkErrorView);
}

int SuperOrderListViewController::numberOfRows(TableView&, int) {
    return int(orderList->size());
}

TableViewCell* SuperOrderListViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto* cell = static_cast<SuperOrderTableViewCell*>(table.dequeueReusableCell(m_cellIdentifier));
    cell->fillDataWithOrder(*orderList->at(indexPath.row));
    return cell;
}

int SuperOrderListViewController::heightForRow(TableView&, const IndexPath&) {
    return SuperOrderTableViewCell::kHeight;
}

void SuperOrderListViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < orderList->size())
        orderSelected(indexPath, orderList->at(indexPath.row));
}
