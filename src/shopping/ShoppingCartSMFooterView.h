#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The foot of a shop's section in the cart: the shop's total, what is missing to its minimum
// order, and the buttons to add more and to pay. Pay takes taps only once the minimum is reached.
class ShoppingCartSMFooterView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit ShoppingCartSMFooterView(QWidget* parent = nullptr);

    // Both are called with the section the footer was made for.
    std::function<void(int)> aBlock;
    std::function<void(int)> pBlock;
    int section = 0;

    // `totalCents` of the shop's goods against its minimum order `sendCents`.
    void fillFootView(qint64 totalCents, qint64 sendCents);
    void setComfirmButtonUnused(bool unused);

    QLabel* totalMoneyLabel() const { return m_totalMoneyLabel; }
    QLabel* notEnoughLabel() const { return m_notEnoughLabel; }
    QPushButton* addMoreProductButton() const { return m_addMoreProductButton; }
    QPushButton* payForTheBillButton() const { return m_payForTheBillButton; }

    void addMore();
    void payForBill();

private:
    QLabel* m_totalMoneyLabel;
    QLabel* m_notEnoughLabel;
    QPushButton* m_addMoreProductButton;
    QPushButton* m_payForTheBillButton;
};
