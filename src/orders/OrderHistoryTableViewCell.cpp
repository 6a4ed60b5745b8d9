/*
 * Builds the history row for one finished service order on top of ServiceOrderCardCell, adding the
 * visit date, a hidden edit button, a second hairline and a footer with the worker's photo and
 * name and the company name, or a cancelled label in their place. fillDataWithOrder fills the
 * shared card, then sizes the row from the order's line count and fills the date and footer.
 * initTableViewBackControls lays that footer out below linesBottom(), and edit slides the button
 * and the card's title labels from wherever they stand.
 */
#include "orders/OrderHistoryTableViewCell.h"

#include "api/NetworkManager.h"
#include "models/VLOrder.h"
#include "platform/Animation.h"
#include "platform/ImageLoader.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

namespace {

constexpr int W = Window::kWidth;
constexpr int kLineHeight = 70;

// Row height for a number of lines: 2 lines give 70 * 2 + 126 = 266.
int heightFor(int lines) {
    return kLineHeight * lines + 126;
}

// Straight-line point between from and to: from (-48, 5) to (0, 5) at progress 0.5 gives (-24, 5),
// each coordinate rounded by QPoint's scaling.
QPoint lerp(QPoint from, QPoint to, double progress) {
    return from + (to - from) * progress;
}

} // namespace

OrderHistoryTableViewCell::OrderHistoryTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : ServiceOrderCardCell(reuseIdentifier, kLineIdentifier, 256, 0, parent) {
    editButton = new QPushButton(mainView);
    editButton->setObjectName(QStringLiteral("editButton"));
    // Starts its own width, 48 points, left of the card, so it is out of sight until edit(true)
    // moves it to x 0.
    editButton->setGeometry(-48, 5, 48, 30);
    editButton->setFlat(true);
    editButton->setIconSize(QSize(20, 20));
    editButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    editButton->setCursor(Qt::PointingHandCursor);

    // Wide enough for the server's full visit time ("2099-12-20 09:30:00"), which 120 points cut.
    dateLabel = plainLabel(QStringLiteral("dateLabel"), mainView, QRect(W - 200 - 14, 13, 200, 14), 13);
    dateLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(dateLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));

    lineLabel2 = hairline(QStringLiteral("lineLabel2"), mainView, 0);
    // Made with an empty frame; initTableViewBackControls gives this and the footer labels below
    // it their places under the lines.
    serviceIconImageView = plainLabel(QStringLiteral("serviceIconImageView"), mainView, QRect(), 12);
    serviceIconImageView->setScaledContents(true);
    fillBackground(serviceIconImageView, colorWithHexString(QStringLiteral("#d2d2d2"), 1.0));
    serviceNameLabel = plainLabel(QStringLiteral("serviceNameLabel"), mainView, QRect(), 14);
    setLabelTextColor(serviceNameLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    corporationNameLabel = plainLabel(QStringLiteral("corporationNameLabel"), mainView, QRect(), 12);
    corporationNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(corporationNameLabel, colorWithHexString(QStringLiteral("#b5b8be"), 1.0));
    cancelLabel = plainLabel(QStringLiteral("cancelLabel"), mainView, QRect(), 14);
    cancelLabel->setText(QStringLiteral("已取消"));
    cancelLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(cancelLabel, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));
    // The button is made before the card's header, so the header would paint over it.
    editButton->raise();
}

// Same formula setTableViewCount stores, so a table can size the row before any cell holds the
// order.
int OrderHistoryTableViewCell::heightForOrder(const VLOrder& order) {
    return heightFor(int(order.categoryList->size()));
}

void OrderHistoryTableViewCell::setTableViewCount(int count) {
    cellHeight = heightFor(count);
    sizeCard(count);
}

void OrderHistoryTableViewCell::initTableViewBackControls() {
    const int bottom = linesBottom();
    sumTextLabel->setGeometry(14, bottom + 14, 38, 12);
    sumLabel->setGeometry(52, bottom + 14, 120, 12);
    lineLabel2->setGeometry(14, bottom + 39, W - 28, 1);
    serviceIconImageView->setGeometry(14, bottom + 46, 28, 28);
    // A circle, the photo clipped to it.
    serviceIconImageView->setMask(QRegion(serviceIconImageView->rect(), QRegion::Ellipse));
    serviceNameLabel->setGeometry(48, bottom + 53, 140, 14);
    corporationNameLabel->setGeometry(W - 200 - 14, bottom + 54, 200, 12);
    cancelLabel->setGeometry(W - 100 - 14, bottom + 53, 100, 14);
}

void OrderHistoryTableViewCell::fillDataWithOrder(const VLOrder& order) {
    fillCard(order);
    setTableViewCount(int(order.categoryList->size()));
    dateLabel->setText(order.comeTime);

    const bool cancelled = order.orderState == VLOrder::kCancelled;
    corporationNameLabel->setVisible(!cancelled);
    serviceNameLabel->setVisible(!cancelled);
    serviceIconImageView->setVisible(!cancelled);
    cancelLabel->setVisible(cancelled);
    // Stays an empty URL for a cancelled order or one without a worker photo path.
    QUrl photo;
    if (!cancelled) {
        corporationNameLabel->setText(order.corporationName);
        serviceNameLabel->setText(order.personnelName);
        if (!order.personnelPath.isEmpty())
            photo = QUrl(NetworkManager::sharedInstance().domainName() + order.personnelPath);
    }
    // Also without a photo, so that a late photo of the order this row showed before stays out.
    ImageLoader::sharedInstance().setImage(serviceIconImageView, photo, {});
}

void OrderHistoryTableViewCell::edit(bool editing) {
    // Editing puts the button at x 0 and moves the point label from 14 to 54, 40 points right; the
    // title always sits 12 points after the point label.
    const QPoint buttonTo(editing ? 0 : -48, 5);
    const QPoint pointTo(editing ? 54 : 14, 10);
    const QPoint nameTo(pointTo.x() + 12, 13);
    // Stops a running slide so two never move the views at once; the new one starts from where the
    // old one stopped.
    if (m_editAnimation)
        m_editAnimation->stop();
    // Nothing to animate when all three already stand at their targets, as on a repeated call.
    if (editButton->pos() == buttonTo && pointLabel->pos() == pointTo && orderClassifyLabel->pos() == nameTo)
        return;
    const QPoint buttonFrom = editButton->pos();
    const QPoint pointFrom = pointLabel->pos();
    const QPoint nameFrom = orderClassifyLabel->pos();
    // The closure checks this guard on every step, so a row destroyed mid-slide is not touched.
    QPointer<OrderHistoryTableViewCell> self(this);
    m_editAnimation = Animation::run(this, kEditMs, [=](double progress) {
        if (!self)
            return;
        self->editButton->move(lerp(buttonFrom, buttonTo, progress));
        self->pointLabel->move(lerp(pointFrom, pointTo, progress));
        self->orderClassifyLabel->move(lerp(nameFrom, nameTo, progress));
    });
}
