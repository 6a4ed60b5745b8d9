/*
 * Builds the fixed 36-high section header: the name label over a one-pixel grey line, both sized
 * for a 375-wide screen.
 */
#include "shopping/ShoppingCartHeaderView.h"

#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

ShoppingCartHeaderView::ShoppingCartHeaderView(QWidget* parent)
    : QWidget(parent), m_productCategoryNameLabel(plainLabel(QStringLiteral("productCategoryNameLabel"), this,
                                                             QRect(10, 0, 355, kHeight - 1), 15, true)) {
    setObjectName(QStringLiteral("ShoppingCartHeaderView"));
    setFixedHeight(kHeight);
    fillBackground(this, Qt::white);
    auto* lineH = new QWidget(this);
    lineH->setObjectName(QStringLiteral("lineH"));
    // The line takes the last pixel row, y 35, which the label's 35-pixel height leaves free.
    lineH->setGeometry(0, kHeight - 1, 375, 1);
    fillBackground(lineH, colorWithHexString(QStringLiteral("#dddddd"), 1.0));
}
