#pragma once

#include "shopping/CartService.h"

#include <QString>

class CakeBookCollectionCell;
class QPushButton;

// The cake and flower shop page's side of a goods item: told after the item accepted a tap on
// plus or minus, with the count text it showed before the tap (null when it showed none). The add
// answers with what the cart did, which the item shows.
class CakeBookCellDelegate {
public:
    virtual ~CakeBookCellDelegate() = default;

    virtual CartService::Change cellClickedInAddButton(CakeBookCollectionCell& cell, QPushButton* button,
                                                       const QString& content) = 0;
    virtual void cellClickedInReduceButton(CakeBookCollectionCell& cell, QPushButton* button,
                                           const QString& content) = 0;
};
