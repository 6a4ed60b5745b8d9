/*
 * Gives the empty page its object name and paints it the same pale grey as the order hub behind
 * it.
 */
#include "orders/EmptyOrderListPage.h"

#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

EmptyOrderListPage::EmptyOrderListPage(const QString& objectName, QWidget* parent) : ViewController(parent) {
    setObjectName(objectName);
    fillBackground(this, colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
}
