#include "shopping/FPProductDetailCell.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/ProductDetailDelegate.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

const QSize kButtonSize(26, 26);
const QSize kTagSize(30, 30);
constexpr int kControlWidth = 92;

QPushButton* countButton(const QString& objectName, QWidget* parent, int x) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(QRect(QPoint(x, 0), kButtonSize));
    button->setIconSize(kButtonSize - QSize(4, 4));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

const CartService& storeRules() {
    static const CartService rules(CartService::Screen::StoreTab);
    return rules;
}

} // namespace

FPProductDetailCell::FPProductDetailCell(QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent),
      m_productImageView(plainLabel(QStringLiteral("productImageView"), this, QRect(10, 10, 70, 70), 12)),
      m_specialTipImageView(
          plainLabel(QStringLiteral("specialTipImageView"), this, QRect(QPoint(10, 10), kTagSize), 10)),
      m_productNameLabel(plainLabel(QStringLiteral("productNameLabel"), this, QRect(90, 8, 190, 20), 14)),
      m_productDescriptionLabel(
          plainLabel(QStringLiteral("productDescriptionLabel"), this, QRect(90, 30, 190, 18), 12)),
      m_productSinglePriceLabel(
          plainLabel(QStringLiteral("productSinglePriceLabel"), this, QRect(90, 58, 90, 24), 15)),
      m_stockLackTipLabel(plainLabel(QStringLiteral("stockLackTipLabel"), this, QRect(), 12)),
      m_countOperatorView(new QWidget(this)), m_line(new QWidget(this)) {
    m_productImageView->setScaledContents(true);
    m_productNameLabel->setWordWrap(false);
    setLabelTextColor(m_productNameLabel, hexColor("#333333"));
    setLabelTextColor(m_productDescriptionLabel, hexColor("#747474"));
    setLabelTextColor(m_productSinglePriceLabel, hexColor("#ff5a00"));
    // Lies under the quantity control and shows only where the control is blanked.
    m_stockLackTipLabel->setText(QStringLiteral("暂时缺货"));
    m_stockLackTipLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelTextColor(m_stockLackTipLabel, hexColor("#aaaaaa"));

    m_countOperatorView->setObjectName(QStringLiteral("countOperatorView"));
    m_countOperatorView->setAutoFillBackground(true);
    m_countReduceButton = countButton(QStringLiteral("countReduceButton"), m_countOperatorView, 0);
    m_countShowLabel = plainLabel(
        QStringLiteral("countShowLabel"), m_countOperatorView,
        QRect(kButtonSize.width(), 0, kControlWidth - 2 * kButtonSize.width(), kButtonSize.height()), 14);
    m_countShowLabel->setAlignment(Qt::AlignCenter);
    m_countAddButton = countButton(QStringLiteral("countAddButton"), m_countOperatorView,
                                   kControlWidth - kButtonSize.width());
    connect(m_countAddButton, &QPushButton::clicked, this, &FPProductDetailCell::countAdd);
    connect(m_countReduceButton, &QPushButton::clicked, this, &FPProductDetailCell::countReduce);

    m_line->setObjectName(QStringLiteral("Lheight"));
    fillBackground(m_line, hexColor("#dddddd"));

    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    m_isSpecialProduct = false;
    setCountReduceButtonHidden(true);
    setStockLackTipLabelHidden(false);
}

void FPProductDetailCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    const QRect control(width() - kControlWidth - 10, kHeight - kButtonSize.height() - 10, kControlWidth,
                        kButtonSize.height());
    m_countOperatorView->setGeometry(control);
    m_stockLackTipLabel->setGeometry(control);
    m_productNameLabel->setFixedWidth(qMax(0, width() - 100));
    m_productDescriptionLabel->setFixedWidth(qMax(0, width() - 100));
    // A hairline: one device pixel whatever the screen's scale.
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const int pixel = qMax(1, int(1.0 / scale));
    m_line->setGeometry(0, kHeight - pixel, width(), pixel);
}

QString FPProductDetailCell::countText() const {
    const QString text = m_countShowLabel->text();
    return text.isEmpty() ? QString() : text;
}

void FPProductDetailCell::setTheSpecialTipImageHidden(bool hidden) {
    if (hidden)
        m_specialTipImageView->clear();
    else
        m_specialTipImageView->setPixmap(imageNamed(QStringLiteral("tejia_biaoqian"), kTagSize));
}

void FPProductDetailCell::setStockLackTipLabelHidden(bool hidden) {
    if (hidden) {
        fillBackground(m_countOperatorView, Qt::transparent);
        m_countAddButton->setIcon(QIcon());
        m_countReduceButton->setIcon(QIcon());
        m_countShowLabel->clear();
        return;
    }
    fillBackground(m_countOperatorView, Qt::white);
    m_countAddButton->setIcon(iconNamed(QStringLiteral("shangpin_jia_normal"), kButtonSize));
    m_countReduceButton->setIcon(iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonSize));
}

void FPProductDetailCell::setCountReduceButtonHidden(bool hidden) {
    m_countReduceButton->setEnabled(!hidden);
    if (hidden) {
        m_countReduceButton->setIcon(QIcon());
        m_countShowLabel->clear();
        return;
    }
    m_countReduceButton->setIcon(iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonSize));
    m_countShowLabel->setText(QStringLiteral("1"));
}

void FPProductDetailCell::fillCellWithModel(PFHotGoodsModel& goods) {
    m_inventory = CartService::integerValue(goods.goodsInventory);
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    const QUrl picture = goods.goodsImgPath.isEmpty() ? QUrl() : QUrl(prefix + goods.goodsImgPath);
    ImageLoader::sharedInstance().setImage(m_productImageView, picture, QStringLiteral("morentupian"));
    m_productNameLabel->setText(goods.goodsName);
    m_productDescriptionLabel->setText(goods.standard);
    m_productSinglePriceLabel->setText(QStringLiteral("¥") + goods.goodsOutPrice);
    m_isSpecialProduct = CartService::isSpecialOffer(goods);
    setTheSpecialTipImageHidden(!m_isSpecialProduct);
    setStockLackTipLabelHidden(m_inventory == 0);
    CartService::syncCount(goods);
    if (goods.count > 0) {
        setCountReduceButtonHidden(false);
        m_countShowLabel->setText(QString::number(goods.count));
    } else {
        setCountReduceButtonHidden(true);
    }
}

void FPProductDetailCell::countAdd() {
    const QString before = countText();
    if (CartService::reachesStock(before, m_inventory)) {
        VLProgressHUD::showFailureText(storeRules().stockFailureText());
        return;
    }
    if (m_delegate)
        m_delegate->cellClickedCountAddButton(*this, m_countAddButton, before);
    if (before.isNull()) {
        setCountReduceButtonHidden(false);
        return;
    }
    // The store tab keeps a special offer from 2 pieces on; the row keeps its count with it.
    if (storeRules().holdsBackSpecial(m_isSpecialProduct, before)) {
        VLProgressHUD::showFailureText(storeRules().specialLimitText());
        return;
    }
    m_countShowLabel->setText(QString::number(CartService::integerValue(before) + 1));
}

void FPProductDetailCell::countReduce() {
    const QString before = countText();
    if (m_delegate)
        m_delegate->cellClickedCountReduceButton(*this, m_countReduceButton, before);
    if (before == QLatin1String("1") || before.isNull()) {
        setCountReduceButtonHidden(true);
        return;
    }
    m_countShowLabel->setText(QString::number(qMax<qint64>(0, CartService::integerValue(before) - 1)));
}
