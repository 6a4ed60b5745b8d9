/*
 * Declares the order row; its constructor passes kReuseIdentifier to TableViewCell and fixes the
 * row at kHeight.
 */
#pragma once

#include "models/PFHotGoodsModel.h"
#include "platform/TableViewCell.h"

class QLabel;

// One goods of the order being confirmed: picture, name, unit price, quantity and line total.
class SMOerderShowCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* kReuseIdentifier = "orderComfirmCell";
    // Matches the picture's margins: 8 above, 44 of picture, 8 below, 60 in all.
    static constexpr int kHeight = 60;

    explicit SMOerderShowCell(QWidget* parent = nullptr);

    // Sets name, unit price, count and total from `goods`, and the picture only when it has a
    // path.
    void fillCellWithModel(const PFHotGoodsModel& goods);

    QLabel* productNameLabel() const { return m_productNameLabel; }
    QLabel* productSinglePriceLabel() const { return m_productSinglePriceLabel; }
    QLabel* productCountLabel() const { return m_productCountLabel; }
    QLabel* productAmountLabel() const { return m_productAmountLabel; }

private:
    QLabel* m_productIconImageView;
    QLabel* m_productNameLabel;
    QLabel* m_productSinglePriceLabel;
    QLabel* m_productCountLabel;
    QLabel* m_productAmountLabel;
};
