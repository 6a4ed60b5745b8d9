/*
 * Builds a 90-high cart row with minus, count and plus at x 264, 290 and 330, and forwards taps to
 * the ShopCartCellDelegate. fillCellWithPFModel stores the goods' stock and special-offer flag in
 * public fields; countAdd checks the shown count against that stock before telling the delegate,
 * while countReduce and the right click pass straight through. No report is made while the
 * delegate is null.
 */
#include "shopping/ShoppingCartProductCell.h"

#include "core/UserDefaultsKeys.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/UserDefaults.h"
#include "shopping/CartService.h"
#include "shopping/ShopCartCellDelegate.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QPushButton>

namespace {

// Makes a borderless, transparent button whose icon fills the frame, so the whole 26-pixel square
// is the tap target.
QPushButton* countButton(const QString& name, const QString& image, QWidget* parent, const QRect& frame) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(frame);
    button->setFlat(true);
    button->setIcon(iconNamed(image, frame.size()));
    button->setIconSize(frame.size());
    button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ShoppingCartProductCell::ShoppingCartProductCell(QWidget* parent)
    : TableViewCell(QString::fromLatin1(kReuseIdentifier), parent),
      m_productImageView(plainLabel(QStringLiteral("productImageView"), this, QRect(10, 10, 70, 70), 12)),
      m_productNameLabel(plainLabel(QStringLiteral("productNameLabel"), this, QRect(90, 12, 270, 20), 15)),
      m_productTotalMoneyLabel(
          plainLabel(QStringLiteral("productTotalMoneyLabel"), this, QRect(90, 54, 140, 24), 15)),
      m_countShowLabel(plainLabel(QStringLiteral("countShowLabel"), this, QRect(290, 54, 40, 26), 14)),
      m_countAddButton(countButton(QStringLiteral("countAddButton"), QStringLiteral("shangpin_jia_normal"),
                                   this, QRect(330, 54, 26, 26))),
      m_countReduceButton(countButton(QStringLiteral("countReduceButton"),
                                      QStringLiteral("shangpin_jian_normal"), this, QRect(264, 54, 26, 26))) {
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    m_productImageView->setScaledContents(true);
    m_countShowLabel->setAlignment(Qt::AlignCenter);
    setLabelTextColor(m_productTotalMoneyLabel, colorWithHexString(QStringLiteral("#ff5a00"), 1.0));
    connect(m_countAddButton, &QPushButton::clicked, this, &ShoppingCartProductCell::countAdd);
    connect(m_countReduceButton, &QPushButton::clicked, this, &ShoppingCartProductCell::countReduce);
}

void ShoppingCartProductCell::fillCellWithPFModel(const PFHotGoodsModel& goods) {
    // Kept for countAdd, which checks it against the shown count on each plus.
    inventory = CartService::integerValue(goods.goodsInventory);
    if (!goods.goodsImgPath.isNull()) {
        const QString prefix = UserDefaults::standardUserDefaults().stringForKey(kVLImagePrefix);
        ImageLoader::sharedInstance().setImage(m_productImageView, QUrl(prefix + goods.goodsImgPath),
                                               QStringLiteral("morentupian"));
    }
    m_productNameLabel->setText(goods.goodsName);
    m_productTotalMoneyLabel->setText(QStringLiteral("¥") +
                                      CartService::moneyText(CartService::lineTotalCents(goods)));
    // This text is also the count that countAdd and countReduce hand on, so each fill must refresh
    // it.
    m_countShowLabel->setText(QString::number(goods.count));
    isSpecialProduct = CartService::isSpecialOffer(goods);
}

void ShoppingCartProductCell::countAdd() {
    const QString shown = m_countShowLabel->text();
    // CartService judges from the shown text and the stock; once the stock is reached, the cart
    // tab's failure text appears and the delegate never hears of the tap.
    if (CartService::reachesStock(shown, inventory)) {
        VLProgressHUD::showFailureText(CartService(CartService::Screen::CartTab).stockFailureText());
        return;
    }
    // `shown` is the count before the tap; this row does not change the label itself.
    if (delegate)
        delegate->clickedInAddButton(this, m_countAddButton, shown);
}

void ShoppingCartProductCell::countReduce() {
    if (delegate)
        delegate->clickedInReduceButton(this, m_countReduceButton, m_countShowLabel->text());
}

void ShoppingCartProductCell::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted so the event goes no further up the parent chain.
    event->accept();
    if (delegate)
        delegate->deleteRequested(this);
}
