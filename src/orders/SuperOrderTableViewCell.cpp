/*
 * Lays out one store order row and refills it for each order it shows. The card is 150 high inside
 * a row of kHeight 157, leaving a 7-high grey gap below it. The header holds the date and the
 * state over a hairline; under it are up to three thumbnails with a marker for more, the count and
 * the amount on the right, and buttons along the bottom. Rows are reused, so fillDataWithOrder
 * hides every button, thumbnail and marker first and then shows only what the new order needs. The
 * remind button is wired here; cancel and pay are left for the list to connect.
 */
#include "orders/SuperOrderTableViewCell.h"

#include "api/NetworkManager.h"
#include "models/VLSuperOrder.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>

namespace {

// 157 minus 150 leaves a 7-high gap where the row's grey background shows.
constexpr int kCardHeight = 150;
constexpr int kIconSize = 50;

// All three buttons sit at y 110 and are 30 high, so they end at 140 on the 150-high card. Each
// starts hidden until an order's state shows it.
QPushButton* rowButton(const QString& name, const QString& title, int x, QWidget* parent, bool outlined) {
    auto* button = new QPushButton(title, parent);
    button->setObjectName(name);
    // Every button is 76 wide; the cancel button at x 199 ends at 275, which leaves 12 before the
    // pay or remind button at x 287.
    button->setGeometry(x, 110, 76, 30);
    button->setCursor(Qt::PointingHandCursor);
    // Corner radius 4 with clipping; the outlined one carries a 1-point border.
    button->setStyleSheet(outlined
                              ? QStringLiteral("QPushButton { border: 1px solid #1A9EF2; border-radius: 4px;"
                                               " background: white; color: #1A9EF2; font-size: 14px; }")
                              : QStringLiteral("QPushButton { border: none; border-radius: 4px;"
                                               " background: #1A9EF2; color: white; font-size: 14px; }"));
    button->hide();
    return button;
}

// Thumbnails are 50 square at y 50; at x 12, 70 and 128 they leave an 8 gap between each, and the
// marker for more follows at x 186.
QLabel* thumbnail(const QString& name, int x, QWidget* parent) {
    QLabel* label = plainLabel(name, parent, QRect(x, 50, kIconSize, kIconSize), 12);
    label->setScaledContents(true);
    label->hide();
    return label;
}

} // namespace

SuperOrderTableViewCell::SuperOrderTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    setFixedHeight(kHeight);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("cardView"));
    // The card has a fixed width of 375.
    card->setGeometry(0, 0, 375, kCardHeight);
    fillBackground(card, Qt::white);

    orderDateLabel = plainLabel(QStringLiteral("orderDateLabel"), card, QRect(12, 0, 250, 40), 13);
    setLabelTextColor(orderDateLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    orderStateLabel = plainLabel(QStringLiteral("orderStateLabel"), card, QRect(263, 0, 100, 40), 14);
    orderStateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(orderStateLabel, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));

    // A hairline: one device pixel whatever the screen's scale.
    auto* lineView = new QWidget(card);
    lineView->setObjectName(QStringLiteral("lineView"));
    // A ratio of zero or less falls back to 1 to avoid dividing by it. At scale 1 the line is 1
    // high; at scale 2, 1/2 truncates to 0 and qMax lifts it back to 1.
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    lineView->setGeometry(12, 40, 363, qMax(1, int(1.0 / scale)));
    fillBackground(lineView, colorWithHexString(QStringLiteral("#dddddd"), 1.0));

    oneIconImageView = thumbnail(QStringLiteral("oneIconImageView"), 12, card);
    twoIconImageView = thumbnail(QStringLiteral("twoIconImageView"), 70, card);
    threeIconImageView = thumbnail(QStringLiteral("threeIconImageView"), 128, card);
    moreImageView = plainLabel(QStringLiteral("moreImageView"), card, QRect(186, 63, 24, 24), 12);
    moreImageView->setPixmap(imageNamed(QStringLiteral("dingdan_gengduo"), QSize(24, 24)));
    moreImageView->hide();

    countLabel = plainLabel(QStringLiteral("countLabel"), card, QRect(220, 50, 143, 20), 13);
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(countLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    payStateLabel = plainLabel(QStringLiteral("payStateLabel"), card, QRect(220, 76, 60, 20), 13);
    payStateLabel->setText(QStringLiteral("合计："));
    amountLabel = plainLabel(QStringLiteral("amountLabel"), card, QRect(263, 76, 100, 20), 15, true);
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(amountLabel, colorWithHexString(QStringLiteral("#FF5A00"), 1.0));

    cancelOrderButton =
        rowButton(QStringLiteral("cancelOrderButton"), QStringLiteral("取消订单"), 199, card, true);
    // Pay and remind share x 287; since the state shows at most one of them, they never overlap.
    gotoPayButton = rowButton(QStringLiteral("gotoPayButton"), QStringLiteral("去支付"), 287, card, false);
    reminderButton = rowButton(QStringLiteral("reminderButton"), QStringLiteral("催单"), 287, card, false);
    // Remind is answered by the cell itself and needs nothing from the list.
    connect(reminderButton, &QPushButton::clicked, this, &SuperOrderTableViewCell::reminderButtonClikc);
}

void SuperOrderTableViewCell::fillDataWithOrder(const VLSuperOrder& order) {
    m_orderId = order.orderId;
    orderDateLabel->setText(QStringLiteral("下单时间：%1").arg(order.comeTime));

    // A reused row would otherwise keep the buttons of the order it showed before.
    cancelOrderButton->hide();
    gotoPayButton->hide();
    reminderButton->hide();
    // An unpaid order offers cancel and pay, a paid one offers remind, and any other state shows
    // no button.
    if (order.orderState == VLSuperOrder::kUnpaid) {
        cancelOrderButton->show();
        gotoPayButton->show();
    } else if (order.orderState == VLSuperOrder::kPaid) {
        reminderButton->show();
    }
    // A state the app does not know shows no text, never the one a reused row showed before.
    orderStateLabel->setText(VLSuperOrder::stateText(order.orderState));

    amountLabel->setText(QStringLiteral("￥%1").arg(order.amount, 0, 'f', 2));
    countLabel->setText(QStringLiteral("共%1件商品").arg(order.count));

    // The thumbnails are in display order, so the first line's picture always goes in the leftmost
    // square.
    const QList<QLabel*> icons{oneIconImageView, twoIconImageView, threeIconImageView};
    for (QLabel* icon : icons)
        icon->hide();
    moreImageView->hide();
    const auto& lines = *order.categoryList;
    const QString prefix = NetworkManager::sharedInstance().domainName();
    // Shows as many thumbnails as there are lines, up to three: 2 lines show two, 5 lines show
    // three plus the marker.
    for (int i = 0; i < icons.size() && i < lines.size(); ++i) {
        icons[i]->show();
        const QString path = lines[i]->iconPath;
        // A line without a picture shows an empty square rather than the picture of an earlier row.
        ImageLoader::sharedInstance().setImage(icons[i], path.isEmpty() ? QUrl() : QUrl(prefix + path), {});
    }
    // The marker appears only when there are lines without a thumbnail, that is, more than three
    // lines.
    if (lines.size() > icons.size())
        moreImageView->show();
}

void SuperOrderTableViewCell::reminderButtonClikc() {
    // Only shows a message; no request is made here.
    VLProgressHUD::showText(QStringLiteral("催单成功，请耐心等候"));
}
