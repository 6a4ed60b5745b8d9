#pragma once

#include "platform/TableViewCell.h"

class QLabel;

// A row of the left-hand list of both choice screens (provinces, counties): the chosen one turns
// white with a blue marker and blue text, the others blend into the list's grey.
class SMProvinceCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SMProvinceCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    QWidget* selectedTipView() const { return m_selectedTipView; }
    QLabel* showProvinceLabel() const { return m_showProvinceLabel; }

    void setSelected(bool selected, bool animated = false) override;

private:
    QWidget* m_selectedTipView;
    QLabel* m_showProvinceLabel;
};
