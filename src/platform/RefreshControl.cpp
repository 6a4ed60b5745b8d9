#include "platform/RefreshControl.h"

#include "platform/ScrollView.h"

#include <QHBoxLayout>
#include <QLabel>

RefreshControl::RefreshControl(std::function<void()> refreshingBlock, const QString& objectName,
                               QWidget* parent)
    : QWidget(parent), m_refreshingBlock(std::move(refreshingBlock)), m_label(new QLabel(this)) {
    setObjectName(objectName);
    m_label->setObjectName(QStringLiteral("refreshStateLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setStyleSheet(QStringLiteral("color: #747474; font-size: 14px; font-weight: bold;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
}

QString RefreshControl::stateText() const {
    return m_label->text();
}

void RefreshControl::setStateText(const QString& text) {
    m_label->setText(text);
}

void RefreshControl::runRefreshingBlock() {
    if (m_refreshingBlock)
        m_refreshingBlock();
}

ScrollView* RefreshControl::scrollView() const {
    return m_scrollView;
}
