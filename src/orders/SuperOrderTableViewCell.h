#pragma once

#include "platform/TableViewCell.h"

#include <array>

class QLabel;
class QPushButton;
class VLSuperOrder;

// One store order in a list: when it was placed, its state, the pictures of its first three
// lines, its count and amount, and the buttons its state offers. The remind button answers by
// itself; cancel and pay are the list's to connect.
class SuperOrderTableViewCell final : public TableViewCell {
    Q_OBJECT
public:
    // The row's height, its grey gap to the next row included.
    static constexpr int kHeight = 157;

    explicit SuperOrderTableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void fillDataWithOrder(const VLSuperOrder& order);
    // The id of the order last filled in, so that a button acts on the order it was shown for.
    qint64 orderId() const { return m_orderId; }

    void reminderButtonClikc();

    QLabel* orderDateLabel;
    QLabel* orderStateLabel;
    QLabel* amountLabel;
    QLabel* countLabel;
    QLabel* payStateLabel;
    QLabel* oneIconImageView;
    QLabel* twoIconImageView;
    QLabel* threeIconImageView;
    QLabel* moreImageView;
    QPushButton* cancelOrderButton;
    QPushButton* gotoPayButton;
    QPushButton* reminderButton;

private:
    qint64 m_orderId = 0;
};
