/*
 * Builds the cart bar, lays it out by hand on each resize, and redraws badge and total for one
 * shop on request from CartService. The badge is a label styled as a circle: yellow with the count
 * while the shop has goods, transparent and empty otherwise. The go-to-cart and add buttons exist
 * only with withAddButton, and resizeEvent tests m_addButton to decide whether to reserve 200
 * pixels for them.
 */
#include "shopping/ShopCartBottomBar.h"

#include "platform/Images.h"
#include "shopping/CartService.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kBadgeSide = 18;

// Rebuilds the whole style sheet each time: alpha 0 becomes "transparent", any other colour its
// #rrggbb name, and a radius of 9, half the 18-pixel side, rounds the badge.
void setBadgeBackground(QLabel* badge, const QColor& color) {
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: %1; border-radius: %2px; }")
                             .arg(color.alpha() == 0 ? QStringLiteral("transparent") : color.name())
                             .arg(kBadgeSide / 2));
}

} // namespace

ShopCartBottomBar::ShopCartBottomBar(bool withAddButton, QWidget* parent)
    : QWidget(parent), m_cartButton(new QPushButton(this)),
      m_bageLabel(plainLabel(QStringLiteral("bageLabel"), this, QRect(), 11)),
      m_totalMoneyLabel(plainLabel(QStringLiteral("totalMoneyLabel"), this, QRect(), 16, true)),
      m_lineH(new QWidget(this)) {
    setObjectName(QStringLiteral("bottom"));
    fillBackground(this, Qt::white);
    m_cartButton->setObjectName(QStringLiteral("cartButton"));
    m_cartButton->setFlat(true);
    m_cartButton->setFocusPolicy(Qt::NoFocus);
    m_cartButton->setIcon(iconNamed(QStringLiteral("tab_gouwuche_selected"), QSize(30, 30)));
    m_cartButton->setIconSize(QSize(30, 30));
    m_cartButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    m_bageLabel->setAlignment(Qt::AlignCenter);
    setBadgeBackground(m_bageLabel, Qt::transparent);
    setLabelTextColor(m_totalMoneyLabel, hexColor("#ff5a00"));
    m_totalMoneyLabel->setText(QStringLiteral("¥0.00"));
    m_lineH->setObjectName(QStringLiteral("lineH"));
    fillBackground(m_lineH, hexColor("#dddddd"));

    if (withAddButton) {
        m_goCartButton = new QPushButton(QStringLiteral("去购物车"), this);
        m_goCartButton->setObjectName(QStringLiteral("goToShoppingCartButton"));
        m_goCartButton->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; color: white; background-color: #ffc108; font-size: 15px; }"));
        m_addButton = new QPushButton(QStringLiteral("加入购物车"), this);
        m_addButton->setObjectName(QStringLiteral("addToShoppingCartButton"));
        m_addButton->setStyleSheet(QStringLiteral(
            "QPushButton { border: none; color: white; background-color: #1a9ef2; font-size: 15px; }"));
        // Either way leads to the cart.
        connect(m_goCartButton, &QPushButton::clicked, m_cartButton, &QPushButton::click);
    }
}

void ShopCartBottomBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_cartButton->setGeometry(12, (h - 40) / 2, 40, 40);
    // Sets the badge over the button's top-right corner: x = 12 + 40 − 9 − 2 = 41, and in a
    // 56-high bar the button sits at y 8 and the badge at y 6.
    m_bageLabel->setGeometry(12 + 40 - kBadgeSide / 2 - 2, (h - 40) / 2 - 2, kBadgeSide, kBadgeSide);
    const int buttonsWidth = m_addButton ? 200 : 0;
    // With both buttons on a 375-wide bar the total gets 375 − 64 − 200 = 111 pixels; qMax keeps a
    // narrow bar from a negative width.
    m_totalMoneyLabel->setGeometry(64, 0, qMax(0, w - 64 - buttonsWidth), h);
    if (m_addButton) {
        m_goCartButton->setGeometry(w - 200, 0, 100, h);
        m_addButton->setGeometry(w - 100, 0, 100, h);
    }
    const double scale = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    // At a ratio of 1 the line is one pixel high; at 2, int(0.5) is 0 and qMax raises it to 1.
    m_lineH->setGeometry(0, 0, w, qMax(1, int(1.0 / scale)));
}

void ShopCartBottomBar::setCartBageWithCount(const QString& storeId) {
    const Global::ShopGoodsList shopGoods = CartService::shopGoods(storeId);
    const qint64 quantity = CartService::quantityOf(shopGoods);
    // A zero quantity clears the badge and shows the zero total without asking the cart for a sum.
    if (quantity != 0) {
        setBadgeBackground(m_bageLabel, hexColor("#ffc108"));
        m_bageLabel->setText(QString::number(quantity));
        m_totalMoneyLabel->setText(QStringLiteral("¥") +
                                   CartService::moneyText(CartService::shopTotalCents(shopGoods)));
    } else {
        setBadgeBackground(m_bageLabel, Qt::transparent);
        m_bageLabel->clear();
        m_totalMoneyLabel->setText(QStringLiteral("¥0.00"));
    }
}
