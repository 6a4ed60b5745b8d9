/*
 * Lays out a left-list row as a 3-pixel marker strip beside a centred label that takes all
 * remaining width, with no margins or gap. setSelected restyles the marker, the label and the
 * background on each call, replacing the earlier style sheets, so the look follows the latest
 * state.
 */
#include "shopping/SMProvinceCell.h"

#include "ui/UIColorHex.h"

#include <QHBoxLayout>
#include <QLabel>

SMProvinceCell::SMProvinceCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent), m_selectedTipView(new QWidget(this)),
      m_showProvinceLabel(new QLabel(this)) {
    // The colours below are the whole selection look; the table's own shade would hide them.
    setSelectionStyle(SelectionStyle::None);
    m_selectedTipView->setObjectName("selectedTipView");
    // A fixed width keeps the stretching label from squeezing the marker.
    m_selectedTipView->setFixedWidth(3);
    m_selectedTipView->setAttribute(Qt::WA_StyledBackground);
    m_showProvinceLabel->setObjectName("showProvinceLabel");
    m_showProvinceLabel->setTextFormat(Qt::PlainText);
    m_showProvinceLabel->setAlignment(Qt::AlignCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_selectedTipView);
    layout->addWidget(m_showProvinceLabel, 1);
    // Gives a new row the unselected look before the table selects anything.
    setSelected(false);
}

void SMProvinceCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    m_selectedTipView->setStyleSheet(
        QStringLiteral("background-color: %1;").arg(selected ? "#1a9ef2" : "#eff4f7"));
    m_showProvinceLabel->setStyleSheet(
        QStringLiteral("color: %1; font-size: 15px;").arg(selected ? "#1a9ef2" : "#747474"));
    setBackgroundColor(selected ? QColor(Qt::white) : colorWithHexString("#eff4f7", 1));
}
