/*
 * A member-centre row with a 20×20 icon, a title and a right-aligned subtitle. The constructor
 * places the labels at fixed positions, binding copies a MemberCenterCellModel into them, and
 * resizeEvent keeps the subtitle pinned to the right edge at any row width.
 */
#include "member/MemberCenterCell.h"

#include "member/MemberCenterCellModel.h"
#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

MemberCenterCell::MemberCenterCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent),
      iconImageView(plainLabel(QStringLiteral("iconImageView"), this, QRect(15, 15, 20, 20), 12)),
      titleLabel(plainLabel(QStringLiteral("titleLabel"), this, QRect(45, 0, 160, 50), 15)),
      subTitleLabel(plainLabel(QStringLiteral("subTitleLabel"), this, QRect(205, 0, 140, 50), 14)) {
    iconImageView->setScaledContents(true);
    setLabelTextColor(titleLabel, colorWithHexString(QStringLiteral("#333333"), 1.0));
    setLabelTextColor(subTitleLabel, colorWithHexString(QStringLiteral("#999999"), 1.0));
    subTitleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void MemberCenterCell::bindDataWithMemberCenterCellModel(const MemberCenterCellModel& model) {
    // The pixmap is loaded at the label's current size, 20×20 as set in the constructor.
    iconImageView->setPixmap(imageNamed(model.iconName, iconImageView->size()));
    titleLabel->setText(model.title);
    subTitleLabel->setText(model.subTitle);
}

void MemberCenterCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    // For example, with a row 375 wide and 50 high, the subtitle spans x 205 to 345, leaving 30 at
    // the right. The title is stretched to the row's full height.
    subTitleLabel->setGeometry(width() - 170, 0, 140, height());
    titleLabel->setFixedHeight(height());
}
