/*
 * Builds a tappable title: a 74-wide centred label with a small arrow image to its right. A
 * finished left-click calls tapHandler.
 */
#include "orders/OrderTitleView.h"

#include "platform/Images.h"
#include "ui/PlainLabel.h"

#include <QLabel>
#include <QMouseEvent>

OrderTitleView::OrderTitleView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("orderTitleView"));
    setGeometry(frame);
    setCursor(Qt::PointingHandCursor);
    // Centres the label in the frame. A frame 320 wide gives labelX = (320 - 74) / 2 = 123, so the
    // arrow starts at x 197.
    const int labelX = (frame.width() - 74) / 2;
    titleLabel = plainLabel(QStringLiteral("titleLabel"), this, QRect(labelX, 0, 74, 44), 17, true);
    titleLabel->setAlignment(Qt::AlignCenter);
    setLabelTextColor(titleLabel, Qt::white);
    imageView = plainLabel(QStringLiteral("imageView"), this,
                           QRect(labelX + 74, (frame.height() - 7) / 2, 10, 7), 12);
    imageView->setPixmap(imageNamed(QStringLiteral("nav_dingdanxuanze"), QSize(10, 7)));
}

void OrderTitleView::setTitle(const QString& title) {
    titleLabel->setText(title);
}

QString OrderTitleView::title() const {
    return titleLabel->text();
}

void OrderTitleView::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    // The handler runs only for a left-button release inside the widget, so dragging off the title
    // before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tapHandler)
        tapHandler();
}
