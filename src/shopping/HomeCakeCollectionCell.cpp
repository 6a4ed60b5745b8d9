/*
 * Shows a shop logo scaled over the whole cell, inset by one pixel, and paints a grey one-pixel
 * border around it after the base painting.
 */
#include "shopping/HomeCakeCollectionCell.h"

#include "ui/UIColorHex.h"

#include <QLabel>
#include <QPainter>

HomeCakeCollectionCell::HomeCakeCollectionCell(const QString& reuseIdentifier, QWidget* parent)
    : CollectionViewCell(reuseIdentifier, parent), m_cakeAndFlowerShopImageView(new QLabel(this)) {
    m_cakeAndFlowerShopImageView->setObjectName(QStringLiteral("CakeAndFlowerShopImageView"));
    m_cakeAndFlowerShopImageView->setScaledContents(true);
    resize(kWidth, kHeight);
}

void HomeCakeCollectionCell::resizeEvent(QResizeEvent* event) {
    CollectionViewCell::resizeEvent(event);
    // The logo stays inside the one-pixel border, which a white logo would otherwise hide.
    m_cakeAndFlowerShopImageView->setGeometry(rect().adjusted(1, 1, -1, -1));
}

void HomeCakeCollectionCell::paintEvent(QPaintEvent* event) {
    CollectionViewCell::paintEvent(event);
    QPainter painter(this);
    painter.setPen(colorWithHexString(QStringLiteral("#dddddd"), 1.0));
    // The rect is shrunk by one because a one-pixel pen draws a rect one pixel wider and taller
    // than its size; for 150×80 the outline then ends on pixels 149 and 79.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
