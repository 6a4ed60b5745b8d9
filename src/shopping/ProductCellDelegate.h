#pragma once

#include "shopping/CartService.h"

#include <QString>

class ProductCell;
class QPushButton;

// What a hot-goods cell tells its screen. `content` is the count the cell showed before the tap,
// empty when it showed none. The cell has checked the stock before an add; the add answers with
// what the cart did, which the cell shows.
class ProductCellDelegate {
public:
    virtual ~ProductCellDelegate() = default;

    virtual CartService::Change cellClickedInAddButton(ProductCell* cell, QPushButton* button,
                                                       const QString& content) = 0;
    virtual void cellClickedInReduceButton(ProductCell* cell, QPushButton* button,
                                           const QString& content) = 0;
};
