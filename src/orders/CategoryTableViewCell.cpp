#include "orders/CategoryTableViewCell.h"

#include "api/NetworkManager.h"
#include "models/VLOrderCategory.h"
#include "platform/ImageLoader.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {

constexpr int W = Window::kWidth;

QColor blue() {
    return colorWithHexString(QStringLiteral("#1A9EF2"), 1.0);
}

} // namespace

CategoryTableViewCell::CategoryTableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);

    iconImageView = plainLabel(QStringLiteral("iconImageView"), this, QRect(14, 10, 50, 50), 14);
    iconImageView->setScaledContents(true);
    // Grey until a picture comes, and for lines that have none.
    fillBackground(iconImageView, colorWithHexString(QStringLiteral("#d2d2d2"), 1.0));

    categoryNameLabel =
        plainLabel(QStringLiteral("categoryNameLabel"), this, QRect(70, 10, W - 70 - 80, 14), 14);
    setLabelTextColor(categoryNameLabel, colorWithHexString(QStringLiteral("#747474"), 1.0));
    countLabel = plainLabel(QStringLiteral("countLabel"), this, QRect(W - 80 - 14, 10, 80, 14), 14);
    countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(countLabel, blue());
    priceLabel = plainLabel(QStringLiteral("priceLabel"), this, QRect(70, 46, 140, 14), 14);
    priceLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setLabelTextColor(priceLabel, blue());
    sumLabel = plainLabel(QStringLiteral("sumLabel"), this, QRect(W - 14, 46, 0, 14), 14);
    sumLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(sumLabel, blue());
}

void CategoryTableViewCell::fillDataWithOrderCategroy(const VLOrderCategory& category) {
    iconImageView->clear();

    // The sum grows to the left so that its right edge keeps to the margin whatever its length.
    const QString sum = QStringLiteral("%1元").arg(category.total, 0, 'f', 2);
    const int width =
        sumLabel->fontMetrics().boundingRect(QRect(0, 0, 200, 100), Qt::TextWordWrap, sum).width();
    sumLabel->setGeometry(W - width - 14, 46, width, 14);
    sumLabel->setText(sum);
    setLabelTextColor(sumLabel, blue());

    // The unit comes from the server with its own currency, e.g. "元/㎡".
    priceLabel->setText(QStringLiteral("%1%2").arg(category.price, 0, 'f', 2).arg(category.unit));
    setCategoryName(category.name, category.count);

    // Always handed to the loader, also without a picture, so that a late picture of the line this
    // cell showed before is never painted over this one.
    const QUrl url = category.categoryIconURL.isEmpty()
                         ? QUrl()
                         : QUrl(NetworkManager::sharedInstance().domainName() + category.categoryIconURL);
    ImageLoader::sharedInstance().setImage(iconImageView, url,
                                           url.isEmpty() ? QString() : QStringLiteral("loading"));
}

void CategoryTableViewCell::setCategoryName(const QString& name, qint64 count) {
    categoryNameLabel->setText(name);
    countLabel->setText(QStringLiteral("X%1").arg(count));
}
