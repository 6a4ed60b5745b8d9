#pragma once

#include "platform/TableViewCell.h"

class QLabel;

// A row of the right-hand list of both choice screens (cities, communities), with a hairline under
// it; the chosen one is shaded grey.
class SMCityShowCell : public TableViewCell {
    Q_OBJECT
public:
    explicit SMCityShowCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    QLabel* cityNameShowLabel() const { return m_cityNameShowLabel; }

    void setSelected(bool selected, bool animated = false) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_cityNameShowLabel;
    QWidget* m_line;
};
