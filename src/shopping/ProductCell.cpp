#include "shopping/ProductCell.h"

#include "core/UserDefaultsKeys.h"
#include "models/PFHotGoodsModel.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/ProductCellDelegate.h"
#include "ui/PlainButton.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kButtonSide = 28;
const QSize kButtonIconSize(22, 22);
const QString kProductPlaceholder = QStringLiteral("morentupian");

QPushButton* countButton(const QString& objectName, QWidget* parent) {
    auto* button = new PlainButton(parent);
    button->setObjectName(objectName);
    button->setIconSize(kButtonIconSize);
    return button;
}

} // namespace

ProductCell::ProductCell(const QString& reuseIdentifier, QWidget* parent)
    : CollectionViewCell(reuseIdentifier, parent), m_productImageView(new QLabel(this)),
      m_productNameLable(plainLabel(QStringLiteral("productNameLable"), this, {}, 14)),
      m_productDescriptionLabel(plainLabel(QStringLiteral("productDescriptionLabel"), this, {}, 12)),
      m_productSinglePriceLabel(plainLabel(QStringLiteral("productSinglePriceLabel"), this, {}, 15)),
      m_productCountAddButton(countButton(QStringLiteral("productCountAddButton"), this)),
      m_productCountLabel(plainLabel(QStringLiteral("productCountLabel"), this, {}, 14)),
      m_productCountReduceButton(countButton(QStringLiteral("productCountReduceButton"), this)) {
    fillBackground(this, Qt::white);
    m_productImageView->setObjectName(QStringLiteral("productImageView"));
    m_productImageView->setScaledContents(true);
    setLabelTextColor(m_productNameLable, colorWithHexString(QStringLiteral("#333333"), 1.0));
    setLabelTextColor(m_productDescriptionLabel, colorWithHexString(QStringLiteral("#999999"), 1.0));
    setLabelTextColor(m_productSinglePriceLabel, colorWithHexString(QStringLiteral("#ff6d00"), 1.0));
    setLabelTextColor(m_productCountLabel, colorWithHexString(QStringLiteral("#333333"), 1.0));
    m_productCountLabel->setAlignment(Qt::AlignCenter);
    m_productCountAddButton->setIcon(iconNamed(QStringLiteral("shangpin_jia_normal"), kButtonIconSize));
    connect(m_productCountAddButton, &QPushButton::clicked, this, &ProductCell::countAdd);
    connect(m_productCountReduceButton, &QPushButton::clicked, this, &ProductCell::countReduce);
    setReduceButtonHidden(true);
    layOut();
}

void ProductCell::setReduceButtonHidden(bool hidden) {
    // The button keeps its place and only loses its picture and its taps, so the row never jumps.
    if (hidden) {
        m_productCountReduceButton->setIcon(QIcon());
        m_productCountReduceButton->setEnabled(false);
        m_productCountLabel->clear();
    } else {
        m_productCountReduceButton->setIcon(
            iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonIconSize));
        m_productCountReduceButton->setEnabled(true);
    }
}

void ProductCell::fillCellWithModel(const std::shared_ptr<PFHotGoodsModel>& model) {
    if (!model)
        return;
    inventory = CartService::integerValue(model->goodsInventory);
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    if (!model->goodsImgPath.isEmpty())
        ImageLoader::sharedInstance().setImage(m_productImageView, QUrl(prefix + model->goodsImgPath),
                                               kProductPlaceholder);
    else
        ImageLoader::sharedInstance().setImage(m_productImageView, QUrl(), kProductPlaceholder);
    m_productNameLable->setText(model->goodsName);
    m_productDescriptionLabel->setText(model->standard);
    m_productSinglePriceLabel->setText(
        model->goodsOutPrice.isNull() ? QString() : QStringLiteral("¥") + model->goodsOutPrice);

    CartService::syncCount(*model);
    m_productCountLabel->setText(QString::number(model->count));
    setReduceButtonHidden(model->count <= 0);
}

void ProductCell::countAdd() {
    const QString before = m_productCountLabel->text();
    const CartService rules(CartService::Screen::Home);
    if (CartService::reachesStock(before, inventory)) {
        VLProgressHUD::showFailureText(rules.stockFailureText());
        return;
    }
    if (delegate)
        delegate->cellClickedInAddButton(this, m_productCountAddButton, before);
    if (before.isEmpty()) {
        setReduceButtonHidden(false);
        m_productCountLabel->setText(QStringLiteral("1"));
    } else {
        m_productCountLabel->setText(QString::number(CartService::integerValue(before) + 1));
    }
}

void ProductCell::countReduce() {
    const QString before = m_productCountLabel->text();
    if (before.isEmpty())
        return;
    if (delegate)
        delegate->cellClickedInReduceButton(this, m_productCountReduceButton, before);
    if (before == QLatin1String("1"))
        setReduceButtonHidden(true);
    else
        m_productCountLabel->setText(QString::number(CartService::integerValue(before) - 1));
}

void ProductCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    delegate = nullptr;
    inventory = 0;
    setReduceButtonHidden(true);
}

void ProductCell::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    layOut();
}

void ProductCell::layOut() {
    const int w = width();
    const int side = qMin(w, height());
    m_productImageView->setGeometry(0, 0, w, side);
    m_productNameLable->setGeometry(8, side + 6, w - 16, 18);
    m_productDescriptionLabel->setGeometry(8, side + 26, w - 16, 16);
    const int buttonsTop = side + 48;
    m_productSinglePriceLabel->setGeometry(8, buttonsTop, w - 16 - 3 * kButtonSide, kButtonSide);
    m_productCountAddButton->setGeometry(w - 4 - kButtonSide, buttonsTop, kButtonSide, kButtonSide);
    m_productCountLabel->setGeometry(w - 4 - 2 * kButtonSide, buttonsTop, kButtonSide, kButtonSide);
    m_productCountReduceButton->setGeometry(w - 4 - 3 * kButtonSide, buttonsTop, kButtonSide, kButtonSide);
}
