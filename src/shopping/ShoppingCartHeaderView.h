#pragma once

#include <QWidget>

class QLabel;

// The head of a shop's section in the cart: the shop's name over a hairline.
class ShoppingCartHeaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 36;

    explicit ShoppingCartHeaderView(QWidget* parent = nullptr);

    QLabel* productCategoryNameLabel() const { return m_productCategoryNameLabel; }

private:
    QLabel* m_productCategoryNameLabel;
};
