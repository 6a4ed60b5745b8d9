#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class QWidget;
class VLCoupon;

// One coupon of the wallet: its amount, its condition, the orders it fits and its dates, over the
// picture of its page's state. Blue on the page of unused coupons, grey on the other two.
class CouponTableViewCell final : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 107;
    static inline const QString kReuseIdentifier = QStringLiteral("CouponTableViewCell");

    explicit CouponTableViewCell(QWidget* parent = nullptr);

    void bindDataWithCoupon(const VLCoupon& coupon);

    void unused();
    void hasBeenUsed();
    void overdue();

    // The orders a coupon applies to, named always in the order 商超, 鲜花, 蛋糕.
    static QString applicableOrderText(const QString& shopTypeIds);
    static QString conditionText(qint64 consumeLimit, qint64 amount);

private:
    void applyStyle(const QString& colorHex, const QString& imageName);

    QLabel* m_typeImageView;
    QLabel* m_signLabel;
    QLabel* m_amountLabel;
    QLabel* m_conditionLabel;
    QLabel* m_applicableOrderLabel;
    QLabel* m_dateRangeLabel;
    QWidget* m_lineView;
};
