#pragma once

#include "models/PFHotGoodsModel.h"
#include "platform/IndexPath.h"
#include "platform/TableViewCell.h"

#include <QPointer>

class QLabel;
class QPushButton;
class ShopCartCellDelegate;

// One goods of the cart: picture, name, line total and the quantity between minus and plus. The
// row refuses a plus that would pass the stock itself, before its screen hears of it.
class ShoppingCartProductCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* kReuseIdentifier = "shoppingCartProductCell";
    static constexpr int kHeight = 90;

    explicit ShoppingCartProductCell(QWidget* parent = nullptr);

    ShopCartCellDelegate* delegate = nullptr;
    IndexPath path;
    qint64 inventory = 0;
    bool isSpecialProduct = false;

    void fillCellWithPFModel(const PFHotGoodsModel& goods);

    QLabel* productImageView() const { return m_productImageView; }
    QLabel* productNameLabel() const { return m_productNameLabel; }
    QLabel* productTotalMoneyLabel() const { return m_productTotalMoneyLabel; }
    QLabel* countShowLabel() const { return m_countShowLabel; }
    QPushButton* countAddButton() const { return m_countAddButton; }
    QPushButton* countReduceButton() const { return m_countReduceButton; }

    void countAdd();
    void countReduce();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QLabel* m_productImageView;
    QLabel* m_productNameLabel;
    QLabel* m_productTotalMoneyLabel;
    QLabel* m_countShowLabel;
    QPushButton* m_countAddButton;
    QPushButton* m_countReduceButton;
};
