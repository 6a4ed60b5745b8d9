#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class VLOrderCategory;

// One line of a service order: the item's icon and name, how many, the unit price and what the
// line comes to. The row of the line tables of the service order lists and detail; it keeps no
// reference to the line it shows.
class CategoryTableViewCell final : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 70;

    explicit CategoryTableViewCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void fillDataWithOrderCategroy(const VLOrderCategory& category);
    void setCategoryName(const QString& name, qint64 count);

    QLabel* iconImageView;
    QLabel* categoryNameLabel;
    QLabel* countLabel;
    QLabel* priceLabel;
    QLabel* sumLabel;
};
