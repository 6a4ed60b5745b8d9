#pragma once

#include "app/BackViewController.h"

#include <QPointer>

class CouponListViewController;
class QPushButton;
class QVariantAnimation;
class ScrollView;

// The coupon wallet: a tab menu over three pages side by side, the coupons not yet used, used and
// expired. A page is made the first time its tab is tapped and then kept; the exchange page is
// reached from the navigation bar.
class MyCouponViewController final : public BackViewController {
    Q_OBJECT
public:
    static constexpr int kMenuHeight = 44;

    explicit MyCouponViewController(QWidget* parent = nullptr);

    QWidget* menuView = nullptr;
    QPushButton* unusedButton = nullptr;
    QPushButton* usedButton = nullptr;
    QPushButton* overdueButton = nullptr;
    QWidget* bottomView = nullptr;
    ScrollView* contentScrollView = nullptr;
    CouponListViewController* unusedCouponVC = nullptr;
    CouponListViewController* usedCouponVC = nullptr;
    CouponListViewController* overdueCouponVC = nullptr;

    void unusedButtonClick();
    void usedButtonClick();
    void overdueButtonClick();
    void exchangeCouponRightItemClick();

protected:
    void viewDidLoad() override;

private:
    void initUI();
    CouponListViewController* makePage(qint64 state, int column);
    void selectTab(QPushButton* chosen, int column);

    QPointer<QVariantAnimation> m_underlineAnimation;
};
