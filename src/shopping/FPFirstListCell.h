#pragma once

#include "platform/TableViewCell.h"

class QLabel;
class QWidget;

// A row of the store tab's left column: one first-level goods category, with the special-offer
// marker on the row that holds the special offers.
class FPFirstListCell final : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 50;
    static inline const QString kReuseIdentifier = QStringLiteral("firstListCell");

    explicit FPFirstListCell(QWidget* parent = nullptr);

    void setSelected(bool selected, bool animated = false) override;
    // true clears the marker, false shows it.
    void specialPriceTipViewHide(bool hide);

    QLabel* productFirstNameLabel() const { return m_productFirstNameLabel; }

private:
    QWidget* m_selectedTipView;
    QLabel* m_productFirstNameLabel;
    QLabel* m_hotProductTipImageView;
};
