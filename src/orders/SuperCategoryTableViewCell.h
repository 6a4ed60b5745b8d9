#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class VLSuperOrderCategory;

// One line of a store order on its detail page: picture, name, count, unit price and line total.
class SuperCategoryTableViewCell final : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static inline const QString kReuseIdentifier = QStringLiteral("SuperCategoryTableViewCell");

    explicit SuperCategoryTableViewCell(QWidget* parent = nullptr);

    void fillDataWith(const VLSuperOrderCategory& category);

    QLabel* iconImageView;
    QLabel* nameLabel;
    QLabel* countLabel;
    QLabel* priceLabel;
    QLabel* amountLabel;
};
