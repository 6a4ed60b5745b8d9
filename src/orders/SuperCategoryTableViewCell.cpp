/*
 * Shows one line of a store order at a fixed height of 60: an icon on the left, the name with the
 * count under it, and the unit price above the line total, both right-aligned so they end at x
 * 363. fillDataWith prints the count as "X n" and both money values with two decimals. The icon
 * URL is the network domain followed by the line's path. An empty path passes an empty URL, so the
 * loader never gets the bare domain.
 */
#include "orders/SuperCategoryTableViewCell.h"

#include "api/NetworkManager.h"
#include "models/VLSuperOrderCategory.h"
#include "platform/ImageLoader.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

SuperCategoryTableViewCell::SuperCategoryTableViewCell(QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    iconImageView = plainLabel(QStringLiteral("iconImageView"), this, QRect(12, 8, 44, 44), 12);
    iconImageView->setScaledContents(true);
    nameLabel = plainLabel(QStringLiteral("nameLabel"), this, QRect(66, 8, 200, 22), 14);
    countLabel = plainLabel(QStringLiteral("countLabel"), this, QRect(66, 32, 100, 20), 13);
    setLabelTextColor(countLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    priceLabel = plainLabel(QStringLiteral("priceLabel"), this, QRect(263, 8, 100, 22), 13);
    priceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(priceLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    amountLabel = plainLabel(QStringLiteral("amountLabel"), this, QRect(263, 32, 100, 20), 14);
    amountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void SuperCategoryTableViewCell::fillDataWith(const VLSuperOrderCategory& category) {
    nameLabel->setText(category.name);
    countLabel->setText(QStringLiteral("X %1").arg(category.count));
    priceLabel->setText(QStringLiteral("￥%1").arg(category.price, 0, 'f', 2));
    amountLabel->setText(QStringLiteral("￥%1").arg(category.total, 0, 'f', 2));
    const QUrl url = category.iconPath.isEmpty()
                         ? QUrl()
                         : QUrl(NetworkManager::sharedInstance().domainName() + category.iconPath);
    ImageLoader::sharedInstance().setImage(iconImageView, url, {});
}
