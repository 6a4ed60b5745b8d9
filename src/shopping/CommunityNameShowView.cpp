/*
 * Shows a community name on one button that always fills the view, with the view's width set in
 * showCommunityName from the text's length. The button's clicked signal reaches changeCommunity,
 * which runs blcok if the owning screen set it. resizeEvent keeps the button covering the whole
 * view after every resize.
 */
#include "shopping/CommunityNameShowView.h"

CommunityNameShowView::CommunityNameShowView(QWidget* parent)
    : QWidget(parent), m_communityShowButton(new PlainButton(this)) {
    setObjectName(QStringLiteral("CommunityNameShowView"));
    m_communityShowButton->setObjectName(QStringLiteral("communityShowButton"));
    m_communityShowButton->setCursor(Qt::PointingHandCursor);
    m_communityShowButton->setTextColor(QColor(0xff, 0xff, 0xff));
    QFont font = m_communityShowButton->font();
    font.setPixelSize(16);
    font.setBold(true);
    m_communityShowButton->setFont(font);
    connect(m_communityShowButton, &QPushButton::clicked, this, &CommunityNameShowView::changeCommunity);
    resize(kDefaultWidth, kHeight);
}

void CommunityNameShowView::showCommunityName(const QString& name) {
    if (name.isEmpty()) {
        m_communityShowButton->setText(QStringLiteral("选择小区"));
        resize(kDefaultWidth, kHeight);
        return;
    }
    // A four-character name gets 4 × 14 + 56 = 112 pixels of width; a long name can come out wider
    // than the 160 default.
    m_communityShowButton->setText(name);
    // Room for the name at 14 points a character, and for the margins.
    resize(static_cast<int>(name.size()) * 14 + 56, kHeight);
}

void CommunityNameShowView::changeCommunity() {
    // If no block was set, a click does nothing.
    if (blcok)
        blcok();
}

void CommunityNameShowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_communityShowButton->setGeometry(rect());
}
