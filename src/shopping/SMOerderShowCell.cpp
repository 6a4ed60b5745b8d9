/*
 * Builds a fixed 60-high, unselectable order row from five labels at fixed positions and fills it
 * from one PFHotGoodsModel. The picture URL is the image prefix stored in UserDefaults joined to
 * the goods' path, loaded through ImageLoader with a placeholder. The line total is computed by
 * CartService in cents and turned into text there.
 */
#include "shopping/SMOerderShowCell.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

SMOerderShowCell::SMOerderShowCell(QWidget* parent)
    : TableViewCell(QString::fromLatin1(kReuseIdentifier), parent),
      m_productIconImageView(
          plainLabel(QStringLiteral("productIconImageView"), this, QRect(10, 8, 44, 44), 12)),
      m_productNameLabel(plainLabel(QStringLiteral("productNameLabel"), this, QRect(62, 8, 200, 20), 14)),
      m_productSinglePriceLabel(
          plainLabel(QStringLiteral("productSinglePriceLabel"), this, QRect(62, 32, 120, 20), 13)),
      m_productCountLabel(plainLabel(QStringLiteral("productCountLabel"), this, QRect(200, 32, 60, 20), 13)),
      m_productAmountLabel(
          plainLabel(QStringLiteral("productAmountLabel"), this, QRect(265, 20, 100, 20), 14)) {
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    m_productIconImageView->setScaledContents(true);
    // Right-aligned in a box from x 265 to 365, so the total's right edge stays put whatever its
    // length.
    m_productAmountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(m_productSinglePriceLabel, colorWithHexString(QStringLiteral("#b5b8be"), 1.0));
    setLabelTextColor(m_productCountLabel, colorWithHexString(QStringLiteral("#b5b8be"), 1.0));
}

void SMOerderShowCell::fillCellWithModel(const PFHotGoodsModel& goods) {
    // A null path skips the loader, so the picture label keeps whatever it showed before.
    if (!goods.goodsImgPath.isNull()) {
        const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
        ImageLoader::sharedInstance().setImage(m_productIconImageView, QUrl(prefix + goods.goodsImgPath),
                                               QStringLiteral("morentupian"));
    }
    m_productNameLabel->setText(goods.goodsName);
    m_productSinglePriceLabel->setText(QStringLiteral("¥") + goods.goodsOutPrice);
    // A count of 3 reads "X3".
    m_productCountLabel->setText(QStringLiteral("X%1").arg(goods.count));
    m_productAmountLabel->setText(QStringLiteral("¥") +
                                  CartService::moneyText(CartService::lineTotalCents(goods)));
}
