#pragma once

#include "core/Global.h"
#include "platform/TableViewDataSource.h"
#include "platform/ViewController.h"
#include "shopping/SMChooseArriveTimeView.h"

#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class GenarateOrderLastAddressModel;
class OrderComfirmCouPonModel;
class QLabel;
class QPushButton;
class ScrollView;
class TableView;
class VLSuperAddress;

// "订单确认": one shop's goods from the cart become a store order. The page offers the address of
// the customer's last store order in the community, the first delivery time the shop can keep and
// the first coupon the server finds usable; the customer may change each, add a remark and
// confirm. Once the server holds the order, the shop leaves the cart and the payment sheet opens;
// whatever the payment's outcome, the app moves to the order list of the "me" tab.
//
// Amounts are whole cents. The confirm button stays off while the order is on its way and for
// good once the server has answered with an order, so the same goods are never ordered twice.
class FPOrderComfirmViewController : public ViewController, private TableViewDataSource {
    Q_OBJECT
public:
    explicit FPOrderComfirmViewController(QWidget* parent = nullptr);
    ~FPOrderComfirmViewController() override;

    // 0 the community store, 1 a flower shop, 2 a cake shop.
    int orderType = 0;
    void setOrderType(int type) { orderType = type; }
    // The cart's own goods list of the shop (not a copy).
    Global::ShopGoodsList dataArray;
    void setDataArray(Global::ShopGoodsList goods) { dataArray = std::move(goods); }
    // No address is known yet.
    bool isFirstTimeCreatOrder = true;
    void setIsFirstTimeCreatOrder(bool first) { isFirstTimeCreatOrder = first; }

    // The payable in cents: the goods less the coupon, never below zero.
    qint64 payableCents() const;
    qint64 goodsTotalCents() const { return m_goodsCents; }

    // Actions of the page's tap targets and its confirm button.
    void chooseAddress();
    void chooseArriveTime();
    void inputTip();
    void useCoupon();
    void genarateOrder();

    QWidget* firstCreatOrderShowView() const { return m_firstCreatOrderShowView; }
    QWidget* notFirstOrderShowView() const { return m_notFirstOrderShowView; }
    QLabel* notFirstUsrNameLabel() const { return m_notFirstUsrNameLabel; }
    QLabel* notFirstAddressLabel() const { return m_notFirstAddressLabel; }
    QLabel* showArrivedTimeLabel() const { return m_showArrivedTimeLabel; }
    QLabel* showTipMessageLabel() const { return m_showTipMessageLabel; }
    QLabel* couponLabel() const { return m_couponLabel; }
    QLabel* productTotalMoney() const { return m_productTotalMoney; }
    QLabel* couponMoneyLabel() const { return m_couponMoneyLabel; }
    QLabel* shouldPayMoneyLabel() const { return m_shouldPayMoneyLabel; }
    QLabel* bottomTotalMoney() const { return m_bottomTotalMoney; }
    QPushButton* bottomComfirmButton() const { return m_bottomComfirmButton; }
    SMChooseArriveTimeView* chooseArrivedTimeView() const { return m_chooseArrivedTimeView; }
    TableView* productListTableView() const { return m_productListTableView; }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    int heightForRow(TableView& tableView, const IndexPath& indexPath) override;

    void lastAddressRequest();
    void lastAddressArrived(const QJsonObject& reply);
    void basicSetup();
    void buildViews();
    void showAddressBlock(bool known);
    void setFirstSendTime();
    void couponDataRequest();
    void couponsArrived(const QJsonObject& reply, const RecordList<OrderComfirmCouPonModel>& coupons);
    void applyCoupon(const std::shared_ptr<OrderComfirmCouPonModel>& coupon);
    void showNoCoupon(const QString& text, const QString& deduction);
    void showPayable();
    void addressChosen(const VLSuperAddress& address);
    void arriveTimeChosen(const QString& text);
    void setButtonState();
    void genarateOrderRequset();
    void genarateOrderStatewith(const QJsonObject& reply);
    void orderAccepted(qint64 orderId);
    // The end of every payment outcome and of "去支付": the "me" tab opens the store order list.
    // It runs even when the page is already gone, and pops the page when it is not.
    static void confirmOrderPaymentResult(QPointer<FPOrderComfirmViewController> page);
    void layoutPage();

    std::shared_ptr<GenarateOrderLastAddressModel> m_addressModel;
    QString m_addressId;
    bool m_isAddress = false;
    bool m_isSendTime = false;
    bool m_built = false;
    bool m_ordering = false;
    bool m_ordered = false;
    RecordList<OrderComfirmCouPonModel> m_couponDataArr;
    QString m_couponId;
    qint64 m_goodsCents = 0;
    qint64 m_deductionCents = 0;
    std::optional<QString> m_tipMessage;
    int m_couponRequest = 0;

    QPointer<SMChooseArriveTimeView> m_chooseArrivedTimeView;
    ScrollView* m_scrollView = nullptr;
    QWidget* m_mainView = nullptr;
    QWidget* m_firstCreatOrderShowView = nullptr;
    QWidget* m_notFirstOrderShowView = nullptr;
    QLabel* m_notFirstUsrNameLabel = nullptr;
    QLabel* m_notFirstAddressLabel = nullptr;
    QWidget* m_orderInfoView = nullptr;
    QLabel* m_showArrivedTimeLabel = nullptr;
    QLabel* m_showTipMessageLabel = nullptr;
    QLabel* m_couponLabel = nullptr;
    QWidget* m_productDetailView = nullptr;
    TableView* m_productListTableView = nullptr;
    QLabel* m_productTotalMoney = nullptr;
    QLabel* m_couponMoneyLabel = nullptr;
    QLabel* m_shouldPayMoneyLabel = nullptr;
    QWidget* m_bottomView = nullptr;
    QLabel* m_bottomTotalMoney = nullptr;
    QPushButton* m_bottomComfirmButton = nullptr;
};
