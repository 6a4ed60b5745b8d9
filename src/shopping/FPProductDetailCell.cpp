#include "shopping/FPProductDetailCell.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/GoodsRowName.h"
#include "shopping/ProductDetailDelegate.h"
#include "ui/PaintedText.h"
#include "ui/PlainButton.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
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

const QColor kLineColor(0xdd, 0xdd, 0xdd);

const TextLook kNameLook{14, hexColor("#333333")};
const TextLook kSizeLook{12, hexColor("#747474")};
const TextLook kPriceLook{15, hexColor("#ff5a00")};
const TextLook kCountLook{14, QColor(), Qt::AlignCenter};
const TextLook kStockLackLook{12, QColor(0xaa, 0xaa, 0xaa), Qt::AlignRight | Qt::AlignVCenter};
const QRect kPriceRect(90, 58, 90, 24);

QRect nameRect(int rowWidth) {
    return QRect(90, 8, qMax(0, rowWidth - 100), 20);
}
QRect sizeRect(int rowWidth) {
    return QRect(90, 30, qMax(0, rowWidth - 100), 18);
}

const CartService& storeRules() {
    static const CartService rules(CartService::Screen::StoreTab);
    return rules;
}

} // namespace

FPProductDetailCell::FPProductDetailCell(QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent),
      m_productImageView(plainLabel(QStringLiteral("productImageView"), this, QRect(10, 10, 70, 70), 12)),
      m_addIcon(iconNamed(QStringLiteral("shangpin_jia_normal"), kButtonSize)),
      m_reduceIcon(iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonSize)) {
    m_productImageView->setScaledContents(true);
    // The quantity control's buttons sit on the row itself, placed with the row's width.
    m_countReduceButton = countButton(QStringLiteral("countReduceButton"), this, 0);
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
    m_countAddButton->move(control + QPoint(kControlWidth - kButtonSize.width(), 0));
}

// The texts, the out-of-stock text and the hairline under the row are painted here rather than
// being widgets of their own: every widget a row has costs each row made, shown and painted, and
// the first frame makes a screenful of rows. Each text is drawn as the plain-text label that stood
// in its frame drew it.
void FPProductDetailCell::paintEvent(QPaintEvent* event) {
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    if (m_stockLackShown) // where the quantity control is blanked
        drawLabelText(painter, *this, countControlRect(), kStockLackLook, QStringLiteral("暂时缺货"));
    drawLabelText(painter, *this, nameRect(width()), kNameLook, m_name);
    drawLabelText(painter, *this, sizeRect(width()), kSizeLook, m_size);
    drawLabelText(painter, *this, kPriceRect, kPriceLook, m_price);
    drawLabelText(painter, *this, countRect(), kCountLook, m_count);
    // One device pixel whatever the screen's scale.
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const int pixel = qMax(1, int(1.0 / scale));
    painter.fillRect(0, kHeight - pixel, width(), pixel, kLineColor);
}

bool FPProductDetailCell::showsSpecialTip() const {
    return m_specialTipImageView && !m_specialTipImageView->pixmap().isNull();
}

void FPProductDetailCell::setTheSpecialTipImageHidden(bool hidden) {
    if (hidden) {
        if (showsSpecialTip())
            m_specialTipImageView->clear();
        return;
    }
    if (!m_specialTipImageView) {
        // Most goods are no special offer: most rows never make the tag's widget. Made last, it lies
        // over the picture.
        m_specialTipImageView =
            plainLabel(QStringLiteral("specialTipImageView"), this, QRect(QPoint(10, 10), kTagSize), 10);
        m_specialTipImageView->show();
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
        showCount(QString());
        return;
    }
    showIcon(m_countAddButton, m_addIcon);
    showIcon(m_countReduceButton, m_reduceIcon);
}

QRect FPProductDetailCell::countRect() const {
    return QRect(countControlRect().topLeft() + QPoint(kButtonSize.width(), 0),
                 QSize(kControlWidth - 2 * kButtonSize.width(), kButtonSize.height()));
}

void FPProductDetailCell::showText(QString& shown, const QString& text, const QRect& where) {
    if (shown == text)
        return;
    shown = text;
    update(where);
    updateAccessibleName();
}

// The texts are painted, not widgets, so a screen reader learns them from the row's own name.
void FPProductDetailCell::updateAccessibleName() {
    setAccessibleName(goodsRowAccessibleName(m_name, m_size, m_price, m_count, m_stockLackShown));
}

// A count of none is the null text, which the store tab's cart rules read as "not in the cart".
void FPProductDetailCell::showCount(const QString& count) {
    showText(m_count, count.isEmpty() ? QString() : count, countRect());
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
    updateAccessibleName();
}

void FPProductDetailCell::setCountReduceButtonHidden(bool hidden) {
    m_countReduceButton->setEnabled(!hidden);
    if (hidden) {
        showIcon(m_countReduceButton, QIcon());
        showCount(QString());
        return;
    }
    showIcon(m_countReduceButton, m_reduceIcon);
    showCount(QStringLiteral("1"));
}

void FPProductDetailCell::fillCellWithModel(PFHotGoodsModel& goods) {
    m_inventory = CartService::integerValue(goods.goodsInventory);
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    const QUrl picture = goods.goodsImgPath.isEmpty() ? QUrl() : QUrl(prefix + goods.goodsImgPath);
    ImageLoader::sharedInstance().setImage(m_productImageView, picture, QStringLiteral("morentupian"));
    showText(m_name, goods.goodsName, nameRect(width()));
    showText(m_size, goods.standard, sizeRect(width()));
    showText(m_price, QStringLiteral("¥") + goods.goodsOutPrice, kPriceRect);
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
    showCount(counted ? QString::number(goods.count) : QString());
}

void FPProductDetailCell::countAdd() {
    const QString before = countText();
    if (CartService::reachesStock(before, m_inventory)) {
        VLProgressHUD::showFailureText(storeRules().stockFailureText());
        return;
    }
    const CartService::Change change =
        m_delegate ? m_delegate->cellClickedCountAddButton(*this, m_countAddButton, before)
                   : CartService::Change();
    // The cart decides the special-offer limit by its own record of the goods, which need not be
    // the record this row lists; held back, the row shows what the cart holds.
    if (change.heldBack) {
        VLProgressHUD::showFailureText(change.failureText);
        setCountReduceButtonHidden(false);
        showCount(QString::number(change.record->count));
        return;
    }
    if (before.isNull()) {
        setCountReduceButtonHidden(false);
        return;
    }
    showCount(QString::number(CartService::integerValue(before) + 1));
}

void FPProductDetailCell::countReduce() {
    const QString before = countText();
    if (m_delegate)
        m_delegate->cellClickedCountReduceButton(*this, m_countReduceButton, before);
    if (before == QLatin1String("1") || before.isNull()) {
        setCountReduceButtonHidden(true);
        return;
    }
    showCount(QString::number(qMax<qint64>(0, CartService::integerValue(before) - 1)));
}
