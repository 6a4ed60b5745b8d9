/*
 * Lays out a city or community row: a label inset 20 pixels on both sides over all but the bottom
 * pixel row, and a grey line in that last row. setSelected switches the row background between
 * grey #ebebeb and white, and the constructor calls it once so a new row starts white.
 */
#include "shopping/SMCityShowCell.h"

#include "ui/UIColorHex.h"

#include <QLabel>

namespace {
constexpr int kTextInset = 20;
}

SMCityShowCell::SMCityShowCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent), m_cityNameShowLabel(new QLabel(this)),
      m_line(new QWidget(this)) {
    setSelectionStyle(SelectionStyle::None);
    m_cityNameShowLabel->setObjectName("cityNameShowLabel");
    m_cityNameShowLabel->setTextFormat(Qt::PlainText);
    m_cityNameShowLabel->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_cityNameShowLabel->setStyleSheet("color: #333333; font-size: 15px;");

    m_line->setObjectName("lineView");
    m_line->setAttribute(Qt::WA_StyledBackground);
    m_line->setStyleSheet("background-color: #e5e5e5;");
    setSelected(false);
}

void SMCityShowCell::setSelected(bool selected, bool animated) {
    TableViewCell::setSelected(selected, animated);
    setBackgroundColor(selected ? colorWithHexString("#ebebeb", 1) : QColor(Qt::white));
}

void SMCityShowCell::resizeEvent(QResizeEvent* event) {
    TableViewCell::resizeEvent(event);
    // The label stops one pixel short of the bottom so it never covers the line; a 375-wide row
    // gives a label 335 wide.
    m_cityNameShowLabel->setGeometry(kTextInset, 0, width() - 2 * kTextInset, height() - 1);
    // One device pixel, as thin as the screen can draw.
    m_line->setGeometry(kTextInset, height() - 1, width() - kTextInset, 1);
}
