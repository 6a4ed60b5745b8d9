#include "shopping/CommunityNameShowView.h"

#include <QPushButton>

CommunityNameShowView::CommunityNameShowView(QWidget* parent)
    : QWidget(parent), m_communityShowButton(new QPushButton(this)) {
    setObjectName(QStringLiteral("CommunityNameShowView"));
    m_communityShowButton->setObjectName(QStringLiteral("communityShowButton"));
    m_communityShowButton->setFlat(true);
    m_communityShowButton->setCursor(Qt::PointingHandCursor);
    m_communityShowButton->setStyleSheet(
        QStringLiteral("QPushButton { color: #ffffff; font-size: 16px; font-weight: bold; border: none; "
                       "background: transparent; }"));
    connect(m_communityShowButton, &QPushButton::clicked, this, &CommunityNameShowView::changeCommunity);
    resize(kDefaultWidth, kHeight);
}

void CommunityNameShowView::showCommunityName(const QString& name) {
    if (name.isEmpty()) {
        m_communityShowButton->setText(QStringLiteral("选择小区"));
        resize(kDefaultWidth, kHeight);
        return;
    }
    m_communityShowButton->setText(name);
    // Room for the name at 14 points a character, and for the margins.
    resize(static_cast<int>(name.size()) * 14 + 56, kHeight);
}

void CommunityNameShowView::changeCommunity() {
    if (blcok)
        blcok();
}

void CommunityNameShowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_communityShowButton->setGeometry(rect());
}
