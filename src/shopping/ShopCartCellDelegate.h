#pragma once

#include <QString>

class QAbstractButton;
class ShoppingCartProductCell;

// What a cart row reports once its own stock check has passed: the tapped button and the count
// the row showed before the tap.
class ShopCartCellDelegate {
public:
    virtual ~ShopCartCellDelegate() = default;

    virtual void clickedInAddButton(ShoppingCartProductCell* cell, QAbstractButton* button,
                                    const QString& content) = 0;
    virtual void clickedInReduceButton(ShoppingCartProductCell* cell, QAbstractButton* button,
                                       const QString& content) = 0;
    // A right click on the row, where a phone would swipe: the screen reveals the row's "删除".
    virtual void deleteRequested(ShoppingCartProductCell* cell) = 0;
};
