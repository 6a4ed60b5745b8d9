#pragma once

#include <QString>

class CakeBookCollectionCell;
class QPushButton;

// The cake and flower shop page's side of a goods item: told after the item accepted a tap on
// plus or minus, with the count text it showed before the tap (null when it showed none).
class CakeBookCellDelegate {
public:
    virtual ~CakeBookCellDelegate() = default;

    virtual void cellClickedInAddButton(CakeBookCollectionCell& cell, QPushButton* button,
                                        const QString& content) = 0;
    virtual void cellClickedInReduceButton(CakeBookCollectionCell& cell, QPushButton* button,
                                           const QString& content) = 0;
};
