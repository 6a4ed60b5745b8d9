#pragma once

#include "platform/TableViewCell.h"

#include <memory>

class OrderComfirmCouPonModel;
class QLabel;

// One coupon offered for an order: its amount, its condition, the orders it fits and its dates,
// blue when it can be used for the order and grey when it cannot. A tapped row shows no highlight.
class OrderComfirmCouponCell final : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 106;
    static inline const QString kReuseIdentifier = QStringLiteral("orderCouponCell");

    explicit OrderComfirmCouponCell(QWidget* parent = nullptr);

    void fillCellWithMode(const OrderComfirmCouPonModel& coupon);

    void setHighlighted(bool highlighted) override;
    void setSelected(bool selected, bool animated = false) override;

private:
    QLabel* m_rmbBrandLabel;
    QLabel* m_couponMoneyLabel;
    QLabel* m_couponFitConditionLabel;
    QLabel* m_couponFitOrderLabel;
    QLabel* m_couponDeadlineLabel;
    QLabel* m_couponUseConditionImageView;
};
