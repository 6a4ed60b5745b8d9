/*
 * Builds the empty-list notice: one centred, word-wrapped grey label in a vertical layout with
 * 20-pixel side margins, placed at the given frame.
 */
#include "ui/EmptyGoodsTipView.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyGoodsTipView::EmptyGoodsTipView(const QRect& frame, QWidget* parent)
    : QWidget(parent), m_messageTipViewLabel(new QLabel(this)) {
    setGeometry(frame);
    m_messageTipViewLabel->setObjectName("messageTipViewLabel");
    // Plain text, so whatever the screen puts into the label is shown as typed and never read as
    // markup.
    m_messageTipViewLabel->setTextFormat(Qt::PlainText);
    m_messageTipViewLabel->setAlignment(Qt::AlignCenter);
    m_messageTipViewLabel->setWordWrap(true);
    m_messageTipViewLabel->setStyleSheet("color: #747474; font-size: 14px;");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->addWidget(m_messageTipViewLabel, 0, Qt::AlignCenter);
}
