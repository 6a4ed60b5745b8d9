#pragma once

#include "shopping/CartService.h"

#include <QString>

class FPProductDetailCell;
class QPushButton;

// The store tab's side of a goods row: told after the row accepted a tap on plus or minus, with
// the count text the row showed before the tap (null when it showed none). The add answers with
// what the cart did, which the row shows.
class ProductDetailDelegate {
public:
    virtual ~ProductDetailDelegate() = default;

    virtual CartService::Change cellClickedCountAddButton(FPProductDetailCell& cell, QPushButton* button,
                                                          const QString& content) = 0;
    virtual void cellClickedCountReduceButton(FPProductDetailCell& cell, QPushButton* button,
                                              const QString& content) = 0;
};
