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
    m_selectedTipView->setFixedWidth(3);
    m_selectedTipView->setAutoFillBackground(true);
    m_showProvinceLabel->setObjectName("showProvinceLabel");
    m_showProvinceLabel->setTextFormat(Qt::PlainText);
    m_showProvinceLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_showProvinceLabel->font();
    font.setPixelSize(15);
    m_showProvinceLabel->setFont(font);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_selectedTipView);
    layout->addWidget(m_showProvinceLabel, 1);
    setSelected(false);
}

void SMProvinceCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    const QColor marker = colorWithHexString(selected ? "#1a9ef2" : "#eff4f7", 1);
    QPalette tip = m_selectedTipView->palette();
    tip.setColor(QPalette::Window, marker);
    m_selectedTipView->setPalette(tip);
    QPalette text = m_showProvinceLabel->palette();
    text.setColor(QPalette::WindowText, colorWithHexString(selected ? "#1a9ef2" : "#747474", 1));
    m_showProvinceLabel->setPalette(text);
    setBackgroundColor(selected ? QColor(Qt::white) : colorWithHexString("#eff4f7", 1));
}
