/*
 * Builds the row for one unfinished service order on ServiceOrderCardCell, in one of two styles
 * chosen from the order's state. An unpaid order shows a countdown text, the total and a pay
 * button; a paid one shows the total under a strip of five step labels joined by arrows.
 * fillDataWithOrder fills the card, records style and height through setTableViewCount and lights
 * the steps; initTableViewBackControls places the footer for the recorded style.
 */
#include "orders/OrderTableViewCell.h"

#include "models/VLOrder.h"
#include "platform/Images.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int W = Window::kWidth;
constexpr int kLineHeight = 70;
// The step strip's height; the paid style's height and sum row sit this much lower than the unpaid
// ones.
constexpr int kStepViewHeight = 40;

const char* const kStepNames[] = {"stepOneLabel", "stepTwoLabel", "stepThreeLabel", "stepFourLabel",
                                  "stepFiveLabel"};
const char* const kArrowNames[] = {"stepOneImageView", "stepTwoImageView", "stepThreeImageView",
                                   "stepFourImageView"};
// The state from which each of the first four steps is lit.
constexpr qint64 kLitFrom[] = {VLOrder::kUnpaid, VLOrder::kWorkerAssigned, VLOrder::kWorkerOnTheWay,
                               VLOrder::kCompleted};

// Two lines give 70 * 2 + 86 = 226 unpaid and 140 + 126 = 266 paid; the 40 between them is the
// step strip.
int heightFor(int lines, int style) {
    return kLineHeight * lines + (style == OrderTableViewCell::kUnpaidStyle ? 86 : 126);
}

void lightStep(QLabel* step, bool lit) {
    setLabelTextColor(step,
                      colorWithHexString(lit ? QStringLiteral("#1A9EF2") : QStringLiteral("#b5b8be"), 1.0));
}

void lightArrow(QLabel* arrow, bool lit) {
    arrow->setPixmap(imageNamed(lit ? QStringLiteral("page_jd_selected") : QStringLiteral("page_jd_normal"),
                                QSize(7, 12)));
}

} // namespace

OrderTableViewCell::OrderTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : ServiceOrderCardCell(reuseIdentifier, kLineIdentifier, 224, 3, parent) {
    countdownLabel =
        plainLabel(QStringLiteral("countdownLabel"), mainView, QRect(W - 220 - 14, 13, 220, 14), 13);
    countdownLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(countdownLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));

    payButton = new QPushButton(QStringLiteral("去支付"), mainView);
    payButton->setObjectName(QStringLiteral("payButton"));
    payButton->setCursor(Qt::PointingHandCursor);
    payButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 4px; background: #1A9EF2;"
                       " color: white; font-size: 14px; }"));

    stepView = new QWidget(mainView);
    stepView->setObjectName(QStringLiteral("stepView"));
    stepView->resize(W, kStepViewHeight);
    // Five labels, four 7-point arrow gaps and 14-point margins fill the width: 14 + 5 * stepWidth
    // + 4 * 7 = W - 14. For a width of 376, stepWidth is 64 and the labels start at 14, 85, 156,
    // 227 and 298.
    const double stepWidth = (W - 56) / 5.0;
    for (int i = 0; i < 5; ++i) {
        static const char* const texts[] = {"成功下单", "已派工人", "上门中", "服务完成", "服务评价"};
        const int x = int(14 + i * (stepWidth + 7));
        QLabel* step =
            plainLabel(QString::fromLatin1(kStepNames[i]), stepView, QRect(x, 15, int(stepWidth), 10), 10);
        step->setAlignment(Qt::AlignCenter);
        step->setText(QString::fromUtf8(texts[i]));
        // Starting look only; fillDataWithOrder relights the first four steps and arrows from the
        // order's state.
        lightStep(step, i < 2);
        stepLabels[i] = step;
        if (i < 4) {
            // Each arrow fills the gap right after its label; the fifth label has none.
            stepImageViews[i] = plainLabel(QString::fromLatin1(kArrowNames[i]), stepView,
                                           QRect(int(x + stepWidth), 14, 7, 12), 10);
            lightArrow(stepImageViews[i], i == 0);
        }
    }
    stepLineLabel = hairline(QStringLiteral("stepLineLabel"), stepView, 39);
}

int OrderTableViewCell::heightForOrder(const VLOrder& order) {
    return heightFor(int(order.categoryList->size()),
                     order.orderState == VLOrder::kUnpaid ? kUnpaidStyle : kPaidStyle);
}

void OrderTableViewCell::fillDataWithOrder(const VLOrder& order) {
    fillCard(order);
    const int lines = int(order.categoryList->size());
    if (order.orderState == VLOrder::kUnpaid) {
        // A fixed text: the server's minutes at the time of the load.
        countdownLabel->setText(QStringLiteral("%1分钟后取消订单").arg(order.countdown));
        setTableViewCount(lines, kUnpaidStyle);
    } else {
        setTableViewCount(lines, kPaidStyle);
    }
    setProcessWithStep(order.orderState);
}

void OrderTableViewCell::setTableViewCount(int count, int style) {
    cellStyle = style;
    // Any other style keeps the old height but still resizes the card.
    if (style == kUnpaidStyle || style == kPaidStyle)
        cellHeight = heightFor(count, style);
    sizeCard(count);
}

void OrderTableViewCell::initTableViewBackControls() {
    const int bottom = linesBottom();
    // Unpaid: no strip; the sum row and the pay button share the first row under the lines.
    if (cellStyle == kUnpaidStyle) {
        stepView->hide();
        payButton->show();
        countdownLabel->show();
        sumTextLabel->setGeometry(14, bottom + 14, 38, 12);
        sumLabel->setGeometry(52, bottom + 14, 120, 12);
        payButton->setGeometry(W - 14 - 60, bottom + 5, 60, 30);
    } else if (cellStyle == kPaidStyle) {
        stepView->move(0, bottom);
        stepView->show();
        payButton->hide();
        countdownLabel->hide();
        sumTextLabel->setGeometry(14, bottom + 54, 38, 12);
        sumLabel->setGeometry(52, bottom + 54, 120, 12);
    }
}

// A step is lit once the state reaches that step's starting state; with the states in kLitFrom's
// order, kWorkerOnTheWay lights steps one to three and their arrows but not the fourth.
void OrderTableViewCell::setProcessWithStep(qint64 step) {
    // Every step is set, lit or not, so that a reused row keeps nothing of an earlier order.
    for (int i = 0; i < 4; ++i) {
        lightStep(stepLabels[i], step >= kLitFrom[i]);
        lightArrow(stepImageViews[i], step >= kLitFrom[i]);
    }
}
