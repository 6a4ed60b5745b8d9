#pragma once

#include "app/BackViewController.h"
#include "models/RecordProperty.h"
#include "models/VLSuperOrder.h"
#include "platform/TableViewDataSource.h"

#include <QJsonObject>
#include <functional>
#include <memory>

class LoadingStatusView;
class QLabel;
class QPushButton;
class ScrollView;
class TableView;

// One store order in full, fetched again from the server: number, state, times, remark, lines,
// amounts with the coupon, receiver and address. An unpaid order can be paid or cancelled here,
// a paid one refunded; a paid or travelling order offers the shop's and the hotline's phones.
// The opener hears of each accepted action through its completion.
class SMOrderDetailViewController final : public BackViewController, private TableViewDataSource {
    Q_OBJECT
public:
    // The operator's hotline, offered for complaints and suggestions.
    static inline const QString kServiceHotline = QStringLiteral("4008008820");
    static constexpr int kLineHeight = 60;
    static constexpr int kBarHeight = 56;

    explicit SMOrderDetailViewController(QWidget* parent = nullptr);
    ~SMOrderDetailViewController() override;

    // Set before the push: at least the order's id.
    std::shared_ptr<VLSuperOrder> order;
    void setOrder(std::shared_ptr<VLSuperOrder> superOrder) { order = std::move(superOrder); }
    std::function<void()> cancelOrderCompletion;
    std::function<void()> paymentCompletion;
    std::function<void()> refundOrderCompletion;
    void setCancelOrderCompletion(std::function<void()> block) { cancelOrderCompletion = std::move(block); }
    void setPaymentCompletion(std::function<void()> block) { paymentCompletion = std::move(block); }
    void setRefundOrderCompletion(std::function<void()> block) { refundOrderCompletion = std::move(block); }

    RecordList<VLSuperOrderCategory> categroyList = makeRecordList<VLSuperOrderCategory>();
    int refundButtonHeight = 0;
    LoadingStatusView* loadingStatusView = nullptr;

    ScrollView* mainScrollView = nullptr;
    QWidget* mainView = nullptr;
    QLabel* promptLabel = nullptr;
    QWidget* orderInfoView = nullptr;
    QLabel* orderNumberLabel = nullptr;
    QLabel* orderStateLabel = nullptr;
    QLabel* orderDateLabel = nullptr;
    QLabel* deliveryTimeLabel = nullptr;
    QLabel* remarkLabel = nullptr;
    TableView* tableView = nullptr;
    QLabel* amountLabel = nullptr;
    QLabel* couponAmountLabel = nullptr;
    QLabel* totalAmountLabel = nullptr;
    QWidget* userInfoView = nullptr;
    QLabel* userNamePhoneLable = nullptr;
    QLabel* addressLabel = nullptr;
    QPushButton* refundButton = nullptr;
    QWidget* refundLineTopView = nullptr;
    QWidget* refundLineBottomView = nullptr;
    QWidget* bottomView = nullptr;
    QLabel* payAmountLabel = nullptr;
    QPushButton* gotoPaymentButton = nullptr;

    void cancelOrderItemClick();
    void phoneHelpButtonItemClick();
    void gotoPaymentButtonClick();
    void refundButtonClick();
    void displayInfo();

    // Which right item the page shows.
    enum class RightItem { None, CancelOrder, PhoneHelp };
    RightItem rightItem() const { return m_rightItem; }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int numberOfRows(TableView& tableView, int section) override;
    TableViewCell* cellForRow(TableView& tableView, const IndexPath& indexPath) override;

    void buildPage();
    void requestDetail();
    void detailArrived(const QJsonObject& reply);
    void detailFailed();
    void setRightItem(RightItem item);
    void layoutMainView();
    void cancelOrder();
    void refundOrder();
    void dial(const QString& number);

    RightItem m_rightItem = RightItem::None;
    int m_orderInfoTop = 6;
    bool m_payBarShown = false;
    bool m_requesting = false;
};
