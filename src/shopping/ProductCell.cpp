/*
 * Lays out and paints one hot-goods cell and turns taps on its plus and minus buttons into count
 * changes. fillCellWithModel sets the texts from a model and the cart. countAdd and countReduce
 * check the count locally, tell the delegate and then show the new count. Every text change goes
 * through showText, which also rebuilds the accessible name and repaints. All geometry derives
 * from the cell's width and the square picture on top.
 */
#include "shopping/ProductCell.h"

#include "core/UserDefaultsKeys.h"
#include "models/PFHotGoodsModel.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/GoodsRowName.h"
#include "shopping/ProductCellDelegate.h"
#include "ui/PaintedText.h"
#include "ui/PlainButton.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPainter>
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

// How each text of the cell is drawn.
const TextLook kNameText{14, hexColor("#333333")};
const TextLook kStandardText{12, hexColor("#999999")};
const TextLook kPriceText{15, hexColor("#ff6d00")};
const TextLook kCountText{14, hexColor("#333333"), Qt::AlignCenter};

// Every frame sits below the picture of side `side`. In a 180-wide cell the count frame starts at
// 180-4-56 = 120, between the reduce button at 92 and the add button at 148. The price frame spans
// 8 to 88, so it ends before the reduce button.
QRect nameFrame(int w, int side) {
    return {8, side + 6, w - 16, 18};
}
QRect standardFrame(int w, int side) {
    return {8, side + 26, w - 16, 16};
}
QRect priceFrame(int w, int side) {
    return {8, side + 48, w - 16 - 3 * kButtonSide, kButtonSide};
}
QRect countFrame(int w, int side) {
    return {w - 4 - 2 * kButtonSide, side + 48, kButtonSide, kButtonSide};
}

} // namespace

ProductCell::ProductCell(const QString& reuseIdentifier, QWidget* parent)
    : CollectionViewCell(reuseIdentifier, parent), m_productImageView(new QLabel(this)),
      m_productCountAddButton(countButton(QStringLiteral("productCountAddButton"), this)),
      m_productCountReduceButton(countButton(QStringLiteral("productCountReduceButton"), this)) {
    fillBackground(this, Qt::white);
    m_productImageView->setObjectName(QStringLiteral("productImageView"));
    m_productImageView->setScaledContents(true);
    m_productCountAddButton->setIcon(iconNamed(QStringLiteral("shangpin_jia_normal"), kButtonIconSize));
    connect(m_productCountAddButton, &QPushButton::clicked, this, &ProductCell::countAdd);
    connect(m_productCountReduceButton, &QPushButton::clicked, this, &ProductCell::countReduce);
    setReduceButtonHidden(true);
    layOut();
}

// Equal text returns early, so a refill with unchanged data causes no name rebuild or repaint.
// `shown` is one of the member texts, so the name below is built after the new value is in place.
void ProductCell::showText(QString& shown, const QString& text) {
    if (shown == text)
        return;
    shown = text;
    // The texts are painted, not widgets, so a screen reader learns them from the cell's own name.
    setAccessibleName(goodsRowAccessibleName(m_name, m_standard, m_price, m_count));
    update();
}

void ProductCell::setReduceButtonHidden(bool hidden) {
    // The button keeps its place and only loses its picture and its taps, so the row never jumps.
    if (hidden) {
        m_productCountReduceButton->setIcon(QIcon());
        m_productCountReduceButton->setEnabled(false);
        showText(m_count, QString());
    } else {
        m_productCountReduceButton->setIcon(
            iconNamed(QStringLiteral("shangpin_jian_normal"), kButtonIconSize));
        m_productCountReduceButton->setEnabled(true);
    }
}

void ProductCell::fillCellWithModel(const std::shared_ptr<PFHotGoodsModel>& model) {
    // A null model leaves the cell showing whatever it showed before.
    if (!model)
        return;
    inventory = CartService::integerValue(model->goodsInventory);
    const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
    // The image URL is the stored prefix plus the goods path; with no path, the loader gets an
    // empty URL and only the placeholder name.
    if (!model->goodsImgPath.isEmpty())
        ImageLoader::sharedInstance().setImage(m_productImageView, QUrl(prefix + model->goodsImgPath),
                                               kProductPlaceholder);
    else
        ImageLoader::sharedInstance().setImage(m_productImageView, QUrl(), kProductPlaceholder);
    showText(m_name, model->goodsName);
    showText(m_standard, model->standard);
    // A null price shows no text rather than a lone currency sign.
    showText(m_price, model->goodsOutPrice.isNull() ? QString() : QStringLiteral("¥") + model->goodsOutPrice);

    CartService::syncCount(*model);
    showText(m_count, QString::number(model->count));
    // This runs after the count is shown. A count of 0 or less hides the reduce button, which also
    // empties the count text, so the cell shows no count instead of "0".
    setReduceButtonHidden(model->count <= 0);
}

void ProductCell::countAdd() {
    const QString before = m_count;
    // The stock check runs before the delegate is asked, so a refused add never reaches the cart.
    if (CartService::reachesStock(before, inventory)) {
        VLProgressHUD::showFailureText(CartService(CartService::Screen::Home).stockFailureText());
        return;
    }
    const CartService::Change change =
        delegate ? delegate->cellClickedInAddButton(this, m_productCountAddButton, before)
                 : CartService::Change();
    // The cart decides the special-offer limit by its own record of the goods, which need not be
    // the record this cell lists; held back, the cell shows what the cart holds.
    if (change.heldBack) {
        VLProgressHUD::showFailureText(change.failureText);
        setReduceButtonHidden(false);
        showText(m_count, QString::number(change.record->count));
    } else if (before.isEmpty()) {
        setReduceButtonHidden(false);
        showText(m_count, QStringLiteral("1"));
    } else {
        // Otherwise the shown count grows by one, so "2" becomes "3".
        showText(m_count, QString::number(CartService::integerValue(before) + 1));
    }
}

void ProductCell::countReduce() {
    const QString before = m_count;
    // With no count shown there is nothing to take away, and the delegate is not told.
    if (before.isEmpty())
        return;
    if (delegate)
        delegate->cellClickedInReduceButton(this, m_productCountReduceButton, before);
    // Going down from "1" hides the reduce button, which also clears the count; "3" becomes "2".
    if (before == QLatin1String("1"))
        setReduceButtonHidden(true);
    else
        showText(m_count, QString::number(CartService::integerValue(before) - 1));
}

void ProductCell::prepareForReuse() {
    CollectionViewCell::prepareForReuse();
    // A reused cell drops its delegate and stock and shows no count until it is filled again; the
    // name, standard and price stay until the next fill replaces them.
    delegate = nullptr;
    inventory = 0;
    setReduceButtonHidden(true);
}

void ProductCell::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    layOut();
}

// The name, standard, price and count are painted here rather than being labels of their own: a
// label each made every cell a dozen widgets to make, polish and paint.
void ProductCell::paintEvent(QPaintEvent* event) {
    CollectionViewCell::paintEvent(event);
    QPainter painter(this);
    const int w = width();
    const int side = qMin(w, height());
    drawLabelText(painter, *this, nameFrame(w, side), kNameText, m_name);
    drawLabelText(painter, *this, standardFrame(w, side), kStandardText, m_standard);
    drawLabelText(painter, *this, priceFrame(w, side), kPriceText, m_price);
    drawLabelText(painter, *this, countFrame(w, side), kCountText, m_count);
}

void ProductCell::layOut() {
    const int w = width();
    const int side = qMin(w, height());
    // The picture is a square as wide as the cell, or shorter when the cell is. Everything else
    // hangs below it, with the buttons 48 pixels down.
    m_productImageView->setGeometry(0, 0, w, side);
    const int buttonsTop = side + 48;
    m_productCountAddButton->setGeometry(w - 4 - kButtonSide, buttonsTop, kButtonSide, kButtonSide);
    m_productCountReduceButton->setGeometry(w - 4 - 3 * kButtonSide, buttonsTop, kButtonSide, kButtonSide);
}
