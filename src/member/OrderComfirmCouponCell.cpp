/*
 * Draws one offered coupon over a ticket picture. The constructor places fixed labels at offsets
 * from the ticket's corner. fillCellWithMode recolours them, swaps the picture and writes the
 * texts each time a coupon is bound. The highlight and selection overrides are empty, so a tapped
 * row keeps its look.
 */
#include "member/OrderComfirmCouponCell.h"

#include "member/OrderComfirmCouPonModel.h"
#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {

// Each of "1", "2" and "3" maps to one kind of shop; any other value, empty included, falls
// through to the text for all orders.
QString fitOrderText(const QString& shopTypeIds) {
    if (shopTypeIds == QLatin1String("1"))
        return QStringLiteral("商超订单可用");
    if (shopTypeIds == QLatin1String("2"))
        return QStringLiteral("鲜花订单可用");
    if (shopTypeIds == QLatin1String("3"))
        return QStringLiteral("蛋糕订单可用");
    return QStringLiteral("全部订单可用");
}

// The ticket frame in cell coordinates. Every label below sits at an offset from its corner; for
// example, the money label starts at (10+28, 8+22) = (38, 30).
const QRect kTicket(10, 8, 355, 90);

} // namespace

OrderComfirmCouponCell::OrderComfirmCouponCell(QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent),
      m_couponUseConditionImageView(
          plainLabel(QStringLiteral("couponUseConditionImageView"), this, kTicket, 12)) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    setFixedHeight(kHeight);
    m_couponUseConditionImageView->setScaledContents(true);

    const int x = kTicket.x();
    const int y = kTicket.y();
    m_rmbBrandLabel = plainLabel(QStringLiteral("rmbBrandLabel"), this, QRect(x + 14, y + 34, 14, 24), 16);
    m_rmbBrandLabel->setText(QStringLiteral("¥"));
    m_couponMoneyLabel =
        plainLabel(QStringLiteral("couponMoneyLabel"), this, QRect(x + 28, y + 22, 82, 44), 34, true);
    m_couponFitConditionLabel = plainLabel(QStringLiteral("couponFitConditionLabel"), this,
                                           QRect(x + 120, y + 12, 225, 22), 16, true);
    m_couponFitOrderLabel =
        plainLabel(QStringLiteral("couponFitOrderLabel"), this, QRect(x + 120, y + 36, 225, 20), 13);
    m_couponDeadlineLabel =
        plainLabel(QStringLiteral("couponDeadlineLabel"), this, QRect(x + 120, y + 60, 225, 18), 12);
    setLabelTextColor(m_couponDeadlineLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
}

void OrderComfirmCouponCell::fillCellWithMode(const OrderComfirmCouPonModel& coupon) {
    // Only type "2" is drawn grey; any other value is drawn blue with the usable picture.
    const bool unusable = coupon.type == QLatin1String("2");
    const QColor color =
        colorWithHexString(unusable ? QStringLiteral("#747474") : QStringLiteral("#1a92f2"), 1.0);
    // The colour is set on every fill, not only for grey coupons, because a reused cell may still
    // carry the colour of its previous coupon. The deadline label is left out and stays grey from
    // the constructor.
    for (QLabel* label :
         {m_rmbBrandLabel, m_couponMoneyLabel, m_couponFitOrderLabel, m_couponFitConditionLabel})
        setLabelTextColor(label, color);
    m_couponUseConditionImageView->setPixmap(
        imageNamed(unusable ? QStringLiteral("youhuiquan_bushiyong") : QStringLiteral("youhuiquan_keshiyong"),
                   kTicket.size()));

    m_couponMoneyLabel->setText(coupon.amount);
    // A consumeLimit of "0" shows the amount alone; otherwise both appear, so limit "50" with
    // amount "5" gives 满50元减5元.
    m_couponFitConditionLabel->setText(
        coupon.consumeLimit == QLatin1String("0")
            ? QStringLiteral("立减%1元").arg(coupon.amount)
            : QStringLiteral("满%1元减%2元").arg(coupon.consumeLimit, coupon.amount));
    m_couponDeadlineLabel->setText(coupon.startTime + QStringLiteral("至%1").arg(coupon.endTime));
    m_couponFitOrderLabel->setText(fitOrderText(coupon.shopTypeIds));
}

void OrderComfirmCouponCell::setHighlighted(bool) {}

void OrderComfirmCouponCell::setSelected(bool, bool) {}
