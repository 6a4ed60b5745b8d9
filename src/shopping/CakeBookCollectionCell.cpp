/*
 * Draws one goods item of the cake and flower grid and runs its quantity control.
 * fillCellWithModel loads the picture, name and price, syncs the record's count from the cart and
 * shows it. Plus and minus first check the shown count, then hand the tap to the delegate page,
 * which changes the cart, and then update the label. The count label's text is the item's only
 * record of the shown quantity: empty means none, and minus is then disabled and has no icon.
 */
#include "shopping/CakeBookCollectionCell.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CakeBookCellDelegate.h"
#include "shopping/CartService.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

// Both quantity buttons are 26 by 26; their icons are drawn 22 by 22, leaving a two-pixel margin
// each side.
const QSize kButtonSize(26, 26);
// Below the square picture: name, price and the quantity control.
constexpr int kCakeTextHeight = 84;

QPushButton* countButton(const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(kButtonSize - QSize(4, 4));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

const CartService& cakeRules() {
    // Built once on first use; here it only supplies the stock failure text.
    static const CartService rules(CartService::Screen::CakePage);
    return rules;
}

} // namespace

CakeBookCollectionCell::CakeBookCollectionCell(QWidget* parent)
    : CollectionViewCell(kReuseIdentifier, parent),
      m_cakeImageView(plainLabel(QStringLiteral("cakeImageView"), this, QRect(), 12)),
      m_cakeNameLabel(plainLabel(QStringLiteral("cakeNameLabel"), this, QRect(), 14)),
      m_cakeSinglePriceLabel(plainLabel(QStringLiteral("cakeSinglePriceLabel"), this, QRect(), 15)),
      m_reduceButton(countButton(QStringLiteral("reduceButton"), this)),
      m_cakeCountLabel(plainLabel(QStringLiteral("cakeCountLabel"), this, QRect(), 14)),
      m_addButton(countButton(QStringLiteral("addButton"), this)) {
    m_cakeImageView->setScaledContents(true);
    setLabelTextColor(m_cakeNameLabel, colorWithHexString(QStringLiteral("#333333"), 1.0));
    setLabelTextColor(m_cakeSinglePriceLabel, colorWithHexString(QStringLiteral("#ff5a00"), 1.0));
    m_cakeCountLabel->setAlignment(Qt::AlignCenter);
    m_addButton->setIcon(iconNamed(QStringLiteral("shangpin_jia_normal"), kButtonSize));
    connect(m_addButton, &QPushButton::clicked, this, &CakeBookCollectionCell::addCount);
    connect(m_reduceButton, &QPushButton::clicked, this, &CakeBookCollectionCell::reduceCount);
    // A new item starts with no count shown and minus off until fillCellWithModel says otherwise.
    setReduceButtonHidden(true);
}

void CakeBookCollectionCell::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    const int w = width();
    // The picture is square and as wide as the item, but it shrinks when the item is too short to
    // leave 84 pixels for text, and never goes below 0. Example: an item 180 by 264 gives a side
    // of 180, and 180 by 200 gives 116.
    const int side = qMax(0, qMin(w, height() - kCakeTextHeight));
    m_cakeImageView->setGeometry(0, 0, w, side);
    m_cakeNameLabel->setGeometry(8, side + 8, w - 16, 20);
    m_cakeSinglePriceLabel->setGeometry(8, side + 48, w / 2 - 8, 26);
    const int y = side + 48;
    m_addButton->setGeometry(w - 8 - kButtonSize.width(), y, kButtonSize.width(), kButtonSize.height());
    // The controls are laid out right to left from the add button: a 32-pixel count, then minus.
    // Example: width 180 puts add at x 146, the count at 114 and minus at 88.
    m_cakeCountLabel->setGeometry(m_addButton->x() - 32, y, 32, kButtonSize.height());
    m_reduceButton->setGeometry(m_cakeCountLabel->x() - kButtonSize.width(), y, kButtonSize.width(),
                                kButtonSize.height());
}

// The page gives every item a white face and a one-pixel "#dddddd" border.
void CakeBookCollectionCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The pen is one device pixel wide, 0.5 logical pixels at ratio 2, and the rectangle is inset
    // by half a pen so the border is not clipped at the edges.
    const qreal pixel = 1.0 / (devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0);
    painter.setPen(QPen(colorWithHexString(QStringLiteral("#dddddd"), 1.0), pixel));
    painter.drawRect(QRectF(rect()).adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2));
}

QString CakeBookCollectionCell::countText() const {
    const QString text = m_cakeCountLabel->text();
    // An empty text becomes a null string, which the handlers and the delegate read as no count
    // shown.
    return text.isEmpty() ? QString() : text;
}

void CakeBookCollectionCell::setReduceButtonHidden(bool hidden) {
    // Hiding leaves minus in place but disabled and without an icon, and it also clears the count,
    // so a hidden minus always goes with no count shown.
    m_reduceButton->setEnabled(!hidden);
    if (hidden) {
        m_reduceButton->setIcon(QIcon());
        m_cakeCountLabel->clear();
        return;
    }
    m_reduceButton->setIcon(iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonSize));
}

void CakeBookCollectionCell::fillCellWithModel(PFHotGoodsModel& goods) {
    // Stock is read once per fill; plus compares the shown count against this value.
    m_inventory = CartService::integerValue(goods.goodsInventory);
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    // An empty path gives an empty URL rather than the prefix alone; the named placeholder image
    // is passed alongside.
    const QUrl picture = goods.goodsImgPath.isEmpty() ? QUrl() : QUrl(prefix + goods.goodsImgPath);
    ImageLoader::sharedInstance().setImage(m_cakeImageView, picture, QStringLiteral("morentupian"));
    m_cakeNameLabel->setText(goods.goodsName);
    m_cakeSinglePriceLabel->setText(QStringLiteral("¥") + goods.goodsOutPrice);
    // The record's count is overwritten from the cart before it is shown, so the item shows what
    // the cart holds rather than what the listed record held.
    CartService::syncCount(goods);
    if (goods.count != 0) {
        setReduceButtonHidden(false);
        m_cakeCountLabel->setText(QString::number(goods.count));
    } else {
        setReduceButtonHidden(true);
    }
}

void CakeBookCollectionCell::addCount() {
    const QString before = countText();
    // Checked before the delegate, so a plus refused for stock never reaches the cart.
    if (CartService::reachesStock(before, m_inventory)) {
        VLProgressHUD::showFailureText(cakeRules().stockFailureText());
        return;
    }
    const CartService::Change change =
        m_delegate ? m_delegate->cellClickedInAddButton(*this, m_addButton, before) : CartService::Change();
    // The cart decides the special-offer limit by its own record of the goods, which need not be
    // the record this item lists; held back, the item shows what the cart holds.
    if (change.heldBack) {
        VLProgressHUD::showFailureText(change.failureText);
        setReduceButtonHidden(false);
        // change.record is dereferenced whenever heldBack is set, so the cart must return a record
        // along with it.
        m_cakeCountLabel->setText(QString::number(change.record->count));
        return;
    }
    // A null text means nothing was shown, so the first plus shows 1 and turns minus on.
    if (before.isNull()) {
        setReduceButtonHidden(false);
        m_cakeCountLabel->setText(QStringLiteral("1"));
        return;
    }
    // Example: "3" becomes "4".
    m_cakeCountLabel->setText(QString::number(CartService::integerValue(before) + 1));
}

void CakeBookCollectionCell::reduceCount() {
    const QString before = countText();
    // The delegate is told before the label changes, with the count as it stood.
    if (m_delegate)
        m_delegate->cellClickedInReduceButton(*this, m_reduceButton, before);
    // From 1 the count goes to none: the label clears and minus turns off.
    if (before.isNull() || before == QLatin1String("1")) {
        setReduceButtonHidden(true);
        return;
    }
    // Example: "5" shows "4"; the result never drops below 0.
    m_cakeCountLabel->setText(QString::number(qMax<qint64>(0, CartService::integerValue(before) - 1)));
}
