/*
 * Draws one fixed 90 × 50 category row with a 3-pixel bar on its left edge, a centred wrapped name
 * and a small marker in the top-right corner. setSelected recolours the bar, the name and the row
 * background together. specialPriceTipViewHide either puts the "tejia_hot" image into the marker
 * label or clears it.
 */
#include "shopping/FPFirstListCell.h"

#include "platform/Images.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {

const QSize kMarkerSize(24, 14);

} // namespace

FPFirstListCell::FPFirstListCell(QWidget* parent)
    : TableViewCell(kReuseIdentifier, parent), m_selectedTipView(new QWidget(this)),
      m_productFirstNameLabel(
          plainLabel(QStringLiteral("productFirstNameLabel"), this, QRect(8, 0, kWidth - 12, kHeight), 14)),
      m_hotProductTipImageView(plainLabel(
          QStringLiteral("hotProductTipImageView"), this,
          QRect(kWidth - kMarkerSize.width() - 2, 3, kMarkerSize.width(), kMarkerSize.height()), 10)) {
    m_selectedTipView->setObjectName(QStringLiteral("selectedTipView"));
    m_selectedTipView->setGeometry(0, 0, 3, kHeight);
    m_productFirstNameLabel->setAlignment(Qt::AlignCenter);
    m_productFirstNameLabel->setWordWrap(true);
    // The row colours itself when selected instead of taking the grey press shade.
    setSelectionStyle(SelectionStyle::None);
    setFixedHeight(kHeight);
    // The cell starts with the marker cleared and in the unselected state, so its first colours
    // come from setSelected.
    specialPriceTipViewHide(true);
    setSelected(false);
}

void FPFirstListCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    // Unselected, the bar takes the row's own background colour, so only a selected row shows it.
    fillBackground(m_selectedTipView, hexColor(selected ? "#1a9ef2" : "#eff4f7"));
    setLabelTextColor(m_productFirstNameLabel, hexColor(selected ? "#1a9ef2" : "#747474"));
    setBackgroundColor(selected ? Qt::white : hexColor("#eff4f7"));
}

void FPFirstListCell::specialPriceTipViewHide(bool hide) {
    if (hide)
        m_hotProductTipImageView->clear();
    else
        m_hotProductTipImageView->setPixmap(imageNamed(QStringLiteral("tejia_hot"), kMarkerSize));
}
