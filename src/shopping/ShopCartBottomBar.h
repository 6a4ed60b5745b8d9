#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// The bottom bar of the cake and flower shop page and of the goods detail page: a cart button
// with a badge counting one shop's goods in the cart and that shop's total; the detail page adds
// an add button.
class ShopCartBottomBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit ShopCartBottomBar(bool withAddButton, QWidget* parent = nullptr);

    // Redraws the badge and the total from the cart's array of the shop `storeId`.
    void setCartBageWithCount(const QString& storeId);

    QPushButton* cartButton() const { return m_cartButton; }
    QPushButton* addButton() const { return m_addButton; }
    QLabel* bageLabel() const { return m_bageLabel; }
    QLabel* totalMoneyLabel() const { return m_totalMoneyLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_cartButton;
    QLabel* m_bageLabel;
    QLabel* m_totalMoneyLabel;
    QPushButton* m_goCartButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QWidget* m_lineH;
};
