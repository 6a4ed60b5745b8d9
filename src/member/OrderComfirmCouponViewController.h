#pragma once

#include "models/RecordProperty.h"
#include "platform/TableViewDataSource.h"
#include "platform/TableViewDelegate.h"
#include "platform/ViewController.h"

#include <QPointer>
#include <functional>
#include <memory>

class EmptyGoodsTipView;
class LoadingStatusView;
class OrderComfirmCouPonModel;
class TableView;

// The coupon picker of a checkout: the coupons the server offers for an order of `amount` at a
// shop of `shopType`, usable or not. A tap on a usable one hands it to `block` and pops the picker.
class OrderComfirmCouponViewController final : public ViewController,
                                               private TableViewDataSource,
                                               private TableViewDelegate {
    Q_OBJECT
public:
    explicit OrderComfirmCouponViewController(QWidget* parent = nullptr);
    ~OrderComfirmCouponViewController() override;

    double amount = 0.0;
    qint64 shopType = 0;
    std::function<void(const std::shared_ptr<OrderComfirmCouPonModel>& coupon)> block;
    // Coupons the opener has already loaded are shown as they are, without a request.
    RecordList<OrderComfirmCouPonModel> couponDataArr;
    TableView* couponListTableView = nullptr;

    void couponDataRequest();

protected:
    void viewDidLoad() override;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

    void couponsArrived(const QJsonObject& reply, const RecordList<OrderComfirmCouPonModel>& coupons,
                        int request);
    void showEmptyTip();

    LoadingStatusView* m_loadingStatusView = nullptr;
    QPointer<EmptyGoodsTipView> m_emptyTipView;
    int m_request = 0;
};
