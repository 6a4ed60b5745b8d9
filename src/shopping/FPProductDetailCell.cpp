#include "shopping/FPProductDetailCell.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/ProductDetailDelegate.h"
#include "ui/PlainButton.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

namespace {

const QSize kButtonSize(26, 26);
const QSize kTagSize(30, 30);
constexpr int kControlWidth = 92;

// Frameless, without a style sheet: one per button made every row polish its buttons through Qt's
// style sheet machinery, a third of the time a row took to make.
QPushButton* countButton(const QString& objectName, QWidget* parent, int x) {
    auto* button = new PlainButton(parent);
    button->setObjectName(objectName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(QRect(QPoint(x, 0), kButtonSize));
    button->setIconSize(kButtonSize - QSize(4, 4));
    return button;
}

// A reused row is filled again on every scroll step that brings it in; what stays the same from
// one row to the next is left alone rather than set again, each set costing a relayout and repaint.
void showIcon(QPushButton* button, const QIcon& icon) {
    if (button->icon().cacheKey() != icon.cacheKey())
        button->setIcon(icon);
}

const QColor kStockLackColor(0xaa, 0xaa, 0xaa);
const QColor kLineColor(0xdd, 0xdd, 0xdd);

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
      m_addIcon(iconNamed(QStringLiteral("shangpin_jia_normal"), kButtonSize)),
      m_reduceIcon(iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonSize)) {
    m_productImageView->setScaledContents(true);
    m_productNameLabel->setWordWrap(false);
    setLabelTextColor(m_productNameLabel, hexColor("#333333"));
    setLabelTextColor(m_productDescriptionLabel, hexColor("#747474"));
    setLabelTextColor(m_productSinglePriceLabel, hexColor("#ff5a00"));
    // Texts of a fixed size: a new text then asks no relayout of the row, which has none.
    for (QLabel* label : {m_productNameLabel, m_productDescriptionLabel, m_productSinglePriceLabel})
        label->setFixedSize(label->size());

    // The quantity control's parts sit on the row itself, placed with the row's width.
    m_countReduceButton = countButton(QStringLiteral("countReduceButton"), this, 0);
    m_countShowLabel = plainLabel(
        QStringLiteral("countShowLabel"), this,
        QRect(kButtonSize.width(), 0, kControlWidth - 2 * kButtonSize.width(), kButtonSize.height()), 14);
    m_countShowLabel->setAlignment(Qt::AlignCenter);
    m_countShowLabel->setFixedSize(m_countShowLabel->size());
    m_countAddButton =
        countButton(QStringLiteral("countAddButton"), this, kControlWidth - kButtonSize.width());
    connect(m_countAddButton, &QPushButton::clicked, this, &FPProductDetailCell::countAdd);
    connect(m_countReduceButton, &QPushButton::clicked, this, &FPProductDetailCell::countReduce);

    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    m_isSpecialProduct = false;
    setCountReduceButtonHidden(true);
    setStockLackTipLabelHidden(false);
}

void FPProductDetailCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    const QPoint control = countControlRect().topLeft();
    m_countReduceButton->move(control);
    m_countShowLabel->move(control + QPoint(kButtonSize.width(), 0));
    m_countAddButton->move(control + QPoint(kControlWidth - kButtonSize.width(), 0));
    m_productNameLabel->setFixedWidth(qMax(0, width() - 100));
    m_productDescriptionLabel->setFixedWidth(qMax(0, width() - 100));
}

// The out-of-stock text and the hairline under the row are painted here rather than being widgets
// of their own: every widget a row has costs each row made, shown and painted.
void FPProductDetailCell::paintEvent(QPaintEvent* event) {
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    if (m_stockLackShown) {
        // Where the quantity control is blanked.
        QFont font = this->font();
        font.setPixelSize(12);
        painter.setFont(font);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, kStockLackColor);
        style()->drawItemText(&painter, countControlRect(), Qt::AlignRight | Qt::AlignVCenter, palette, true,
                              QStringLiteral("暂时缺货"), QPalette::WindowText);
    }
    // One device pixel whatever the screen's scale.
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const int pixel = qMax(1, int(1.0 / scale));
    painter.fillRect(0, kHeight - pixel, width(), pixel, kLineColor);
}

QString FPProductDetailCell::countText() const {
    const QString text = m_countShowLabel->text();
    return text.isEmpty() ? QString() : text;
}

void FPProductDetailCell::setTheSpecialTipImageHidden(bool hidden) {
    if (hidden) {
        if (!m_specialTipImageView->pixmap().isNull())
            m_specialTipImageView->clear();
        return;
    }
    const QPixmap tag = imageNamed(QStringLiteral("tejia_biaoqian"), kTagSize);
    if (m_specialTipImageView->pixmap().cacheKey() != tag.cacheKey())
        m_specialTipImageView->setPixmap(tag);
}

void FPProductDetailCell::setStockLackTipLabelHidden(bool hidden) {
    showStockLack(hidden);
    if (hidden) {
        showIcon(m_countAddButton, QIcon());
        showIcon(m_countReduceButton, QIcon());
        m_countShowLabel->clear();
        return;
    }
    showIcon(m_countAddButton, m_addIcon);
    showIcon(m_countReduceButton, m_reduceIcon);
}

QRect FPProductDetailCell::countControlRect() const {
    return QRect(width() - kControlWidth - 10, kHeight - kButtonSize.height() - 10, kControlWidth,
                 kButtonSize.height());
}

void FPProductDetailCell::showStockLack(bool shown) {
    if (m_stockLackShown == shown)
        return;
    m_stockLackShown = shown;
    update(countControlRect());
}

void FPProductDetailCell::setCountReduceButtonHidden(bool hidden) {
    m_countReduceButton->setEnabled(!hidden);
    if (hidden) {
        showIcon(m_countReduceButton, QIcon());
        m_countShowLabel->clear();
        return;
    }
    showIcon(m_countReduceButton, m_reduceIcon);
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
    CartService::syncCount(goods);
    // What blanking the control for goods out of stock and then showing the cart's count leaves,
    // set once: the plus only with stock, the minus and the count only with a count.
    const bool inStock = m_inventory != 0;
    showStockLack(!inStock);
    showIcon(m_countAddButton, inStock ? m_addIcon : QIcon());
    const bool counted = goods.count > 0;
    m_countReduceButton->setEnabled(counted);
    showIcon(m_countReduceButton, counted ? m_reduceIcon : QIcon());
    m_countShowLabel->setText(counted ? QString::number(goods.count) : QString());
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
