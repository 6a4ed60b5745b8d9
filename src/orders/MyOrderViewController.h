#pragma once

#include "app/BackViewController.h"
#include "orders/OrderHub.h"
#include "orders/SMDoneOrderViewControllerDelegate.h"
#include "orders/SMUndoneOrderViewControllerDelegate.h"

#include <QPointer>
#include <QSet>

class ChooseOrderTypeView;
class OrderListPage;
class OrderTitleView;
class QPushButton;
class QVariantAnimation;
class SMDoneOrderViewController;
class SMUndoneOrderViewController;
class ScrollView;

// The order hub: the customer's store orders (kind 1) or service orders (kind 2), each kind in
// an unfinished and a finished tab, the kind chosen from the title. A kind's two lists are made
// the first time it is shown and then kept; the hub places their views and opens the details.
class MyOrderViewController final : public BackViewController,
                                    public OrderHub,
                                    private SMUndoneOrderViewControllerDelegate,
                                    private SMDoneOrderViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kMenuHeight = 44;
    static constexpr int kTabMs = 200;

    explicit MyOrderViewController(QWidget* parent = nullptr);

    // 1 store orders, 2 service orders; 0 (never set) is taken as 1.
    qint64 chooseOrderType = 0;
    void setChooseOrderType(qint64 type) { chooseOrderType = type; }
    bool isChooseOrderType = false;

    OrderTitleView* orderTitleView = nullptr;
    QPointer<ChooseOrderTypeView> chooseOrderTypeView;
    QWidget* menuView = nullptr;
    QPushButton* undoneButton = nullptr;
    QPushButton* doneButton = nullptr;
    QWidget* bottomView = nullptr;
    ScrollView* contentScrollView = nullptr;
    SMUndoneOrderViewController* smUndoneOrderVC = nullptr;
    SMDoneOrderViewController* smDoneOrderVC = nullptr;
    OrderListPage* serviceUndoneVC = nullptr;
    OrderListPage* serviceDoneVC = nullptr;

    void undoneButtonClick();
    void doneButtonClick();
    void orderTitleViewTapGesture();
    void loadViewControllerWithOrderType(qint64 orderType);

    void pushOrderDetail(ViewController* detail) override;
    void showFinishedOrders(qint64 kind) override;
    void hubBarButtonItemChanged() override;

protected:
    void viewDidLoad() override;

private:
    void smUndoneOrderViewController(SMUndoneOrderViewController& controller, const IndexPath& indexPath,
                                     const std::shared_ptr<VLSuperOrder>& order,
                                     std::function<void()> cancelOrderCompletion,
                                     std::function<void()> paymentCompletion,
                                     std::function<void()> refundOrderCompletion) override;
    void smDoneOrderViewController(SMDoneOrderViewController& controller, const IndexPath& indexPath,
                                   const std::shared_ptr<VLSuperOrder>& order) override;

    void initMenu();
    void selectTab(bool finished);
    OrderListPage* finishedPage(qint64 kind) const;
    // Orders left the unfinished list of `kind`: its finished list asks again now if it is on
    // screen, else the next time it is shown.
    void ordersMovedToFinished(qint64 kind);
    void refreshFinishedPageIfStale();
    void placePage(OrderListPage* page, int column);
    static QString titleForOrderType(qint64 orderType);
    OrderListPage* shownPage() const;

    bool m_finishedTab = false;
    // The kinds whose finished list has not been asked again since orders moved into it.
    QSet<qint64> m_staleFinished;

    QPointer<QVariantAnimation> m_indicatorAnimation;
};
