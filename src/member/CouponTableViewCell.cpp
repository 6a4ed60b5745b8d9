/*
 * Draws one coupon as a ticket picture with labels laid over it, and turns a coupon's numbers and
 * shop types into the Chinese texts it shows. The constructor places every label at an offset from
 * kTicket and starts the cell in the unused style. The list then calls bindDataWithCoupon for the
 * texts and one of unused, hasBeenUsed or overdue. Each of those three goes through applyStyle,
 * which swaps the picture and the text colour.
 */
#include "member/CouponTableViewCell.h"

#include "models/VLCoupon.h"
#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {

// Frame of the ticket picture; every label below is placed as an offset from its corner, so moving
// this frame moves the whole coupon.
const QRect kTicket(10, 8, 355, 91);

// A coupon the server sent without shop types carries no restriction, so every test for a type
// counts as found.
bool mentions(const QString& shopTypeIds, const QString& part) {
    return shopTypeIds.isNull() || shopTypeIds.contains(part);
}

} // namespace

CouponTableViewCell::CouponTableViewCell(QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent),
      m_typeImageView(plainLabel(QStringLiteral("typeImageView"), this, kTicket, 12)) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    setFixedHeight(kHeight);
    m_typeImageView->setScaledContents(true);

    const int x = kTicket.x();
    const int y = kTicket.y();
    m_signLabel = plainLabel(QStringLiteral("signLabel"), this, QRect(x + 14, y + 35, 14, 24), 16);
    m_signLabel->setText(QStringLiteral("¥"));
    m_amountLabel = plainLabel(QStringLiteral("amountLabel"), this, QRect(x + 28, y + 23, 78, 44), 34, true);
    m_lineView = new QWidget(this);
    m_lineView->setObjectName(QStringLiteral("lineView"));
    // A hairline: one device pixel whatever the screen's scale.
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // qMax keeps the line visible: at scale 2, 1.0 / 2 truncates to 0 and the width becomes 1.
    m_lineView->setGeometry(x + 110, y + 10, qMax(1, int(1.0 / scale)), kTicket.height() - 20);
    fillBackground(m_lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    m_conditionLabel =
        plainLabel(QStringLiteral("conditionLabel"), this, QRect(x + 120, y + 12, 225, 22), 16, true);
    m_applicableOrderLabel =
        plainLabel(QStringLiteral("ApplicableOrderLabel"), this, QRect(x + 120, y + 37, 225, 20), 13);
    m_dateRangeLabel =
        plainLabel(QStringLiteral("dateRangeLabel"), this, QRect(x + 120, y + 61, 225, 18), 12);
    setLabelTextColor(m_dateRangeLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    // Every cell starts in the unused style, so it is coloured even before its page picks a style.
    unused();
}

// A limit of 50 with an amount of 5 gives 满50元减5元, while a limit of 0 gives 立减5元.
QString CouponTableViewCell::conditionText(qint64 consumeLimit, qint64 amount) {
    if (consumeLimit != 0)
        return QStringLiteral("满%1元减%2元").arg(consumeLimit).arg(amount);
    return QStringLiteral("立减%1元").arg(amount);
}

// A null string passes every test and gives 全部订单可用. "1,3" does not hold "1,2,3", so it lists 商超
// and 蛋糕 joined by 、. A non-null string matching no id gives just 订单可用.
QString CouponTableViewCell::applicableOrderText(const QString& shopTypeIds) {
    if (mentions(shopTypeIds, QStringLiteral("1,2,3")))
        return QStringLiteral("全部订单可用");
    QStringList names;
    if (mentions(shopTypeIds, QStringLiteral("1")))
        names << QStringLiteral("商超");
    if (mentions(shopTypeIds, QStringLiteral("2")))
        names << QStringLiteral("鲜花");
    if (mentions(shopTypeIds, QStringLiteral("3")))
        names << QStringLiteral("蛋糕");
    return names.join(QStringLiteral("、")) + QStringLiteral("订单可用");
}

void CouponTableViewCell::bindDataWithCoupon(const VLCoupon& coupon) {
    m_amountLabel->setText(QString::number(coupon.amount));
    m_dateRangeLabel->setText(QStringLiteral("%1至%2").arg(coupon.startTime, coupon.endTime));
    m_conditionLabel->setText(conditionText(coupon.consumeLimit, coupon.amount));
    m_applicableOrderLabel->setText(applicableOrderText(coupon.shopTypeIds));
}

void CouponTableViewCell::unused() {
    applyStyle(QStringLiteral("#1A9EF2"), QStringLiteral("youhuiquan_weishiyong"));
}

void CouponTableViewCell::hasBeenUsed() {
    applyStyle(QStringLiteral("#747474"), QStringLiteral("youhuiquan_yishiyong"));
}

void CouponTableViewCell::overdue() {
    applyStyle(QStringLiteral("#747474"), QStringLiteral("youhuiquan_yiguoqi"));
}

// The date label is left out here, so it keeps the grey set in the constructor in every style.
void CouponTableViewCell::applyStyle(const QString& colorHex, const QString& imageName) {
    const QColor color = colorWithHexString(colorHex, 1.0);
    for (QLabel* label : {m_signLabel, m_amountLabel, m_conditionLabel, m_applicableOrderLabel})
        setLabelTextColor(label, color);
    m_typeImageView->setPixmap(imageNamed(imageName, kTicket.size()));
}
