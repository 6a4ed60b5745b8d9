/*
 * Shows a centred grey message and an outlined add button, kept in the middle of the frame by
 * stretches above and below. A click on the button removes and deletes the view, then calls the
 * stored block if one is set.
 */
#include "ui/ServiceEmptyTipView.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ServiceEmptyTipView::ServiceEmptyTipView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_addMoreButton(new QPushButton("去添加", this)) {
    setGeometry(frame);
    auto* message = new QLabel("这里空空如也~~", this);
    message->setAlignment(Qt::AlignCenter);
    message->setStyleSheet("color: #747474; font-size: 14px;");

    m_addMoreButton->setObjectName("addMoreButton");
    m_addMoreButton->setFixedSize(100, 32);
    m_addMoreButton->setCursor(Qt::PointingHandCursor);
    m_addMoreButton->setStyleSheet(
        "QPushButton { border: 1px solid #b5b8be; border-radius: 4px; color: #333333;"
        " background: transparent; font-size: 14px; }");
    connect(m_addMoreButton, &QPushButton::clicked, this, &ServiceEmptyTipView::addMore);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(message);
    layout->addWidget(m_addMoreButton, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void ServiceEmptyTipView::addMore() {
    // The view goes before the block runs; the block is kept aside because it lives in the view.
    const auto handler = block;
    hide();
    // Detached before the handler runs, so the parent's children no longer include it; the
    // deletion itself waits for the event loop.
    setParent(nullptr);
    deleteLater();
    if (handler)
        handler();
}
