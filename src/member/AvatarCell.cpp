/*
 * Lays out the avatar row at fixed positions. A 20-pixel icon sits at the left, with the title
 * "头像" beside it at 15 pixels in #333333. The 50-pixel round avatar has its right edge 30 pixels
 * from the window's right edge, so its x is Window::kWidth - 80.
 */
#include "member/AvatarCell.h"

#include "platform/Images.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/RoundImageView.h"
#include "ui/UIColorHex.h"

#include <QLabel>

AvatarCell::AvatarCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent), avatarImageView(new RoundImageView(25, this)),
      iconImageView(plainLabel(QStringLiteral("iconImageView"), this, QRect(15, 20, 20, 20), 12)),
      titleLabel(plainLabel(QStringLiteral("titleLabel"), this, QRect(45, 0, 160, 60), 15)) {
    avatarImageView->setObjectName(QStringLiteral("avatarImageView"));
    avatarImageView->setGeometry(Window::kWidth - 30 - 50, 5, 50, 50);
    avatarImageView->setScaledContents(true);
    iconImageView->setScaledContents(true);
    iconImageView->setPixmap(imageNamed(QStringLiteral("ziliao_touxiang"), iconImageView->size()));
    titleLabel->setText(QStringLiteral("头像"));
    setLabelTextColor(titleLabel, colorWithHexString(QStringLiteral("#333333"), 1.0));
}
