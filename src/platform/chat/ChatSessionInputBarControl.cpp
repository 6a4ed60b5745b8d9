/*
 * Builds the input bar and lays it out from the right. The extra-board button sits at the edge,
 * the emoji button to its left when shown, and the text field fills the rest unless a fixed width
 * was set. An event filter on the field turns Return into sendText, and every edit is forwarded as
 * inputTextChanged. The type and style codes are only stored.
 */
#include "platform/chat/ChatSessionInputBarControl.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kButtonSide = 32;
constexpr int kFieldHeight = 36;

} // namespace

ChatSessionInputBarControl::ChatSessionInputBarControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chatSessionInputBarControl"));
    setAttribute(Qt::WA_StyledBackground);
    m_inputTextView = new QPlainTextEdit(this);
    m_inputTextView->setObjectName(QStringLiteral("inputTextView"));
    m_inputTextView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputTextView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_inputTextView->installEventFilter(this);
    connect(m_inputTextView, &QPlainTextEdit::textChanged, this,
            [this] { emit inputTextChanged(m_inputTextView->toPlainText()); });
    m_emojiButton = new QPushButton(QStringLiteral("☺"), this);
    m_emojiButton->setObjectName(QStringLiteral("emojiButton"));
    m_additionalButton = new QPushButton(QStringLiteral("+"), this);
    m_additionalButton->setObjectName(QStringLiteral("additionalButton"));
    for (QPushButton* button : {m_emojiButton, m_additionalButton}) {
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #999999; border-radius: 16px;"
                                             " color: #666666; font-size: 20px; background: transparent; }"));
    }
    connect(m_additionalButton, &QPushButton::clicked, this,
            &ChatSessionInputBarControl::additionalButtonClicked);
}

void ChatSessionInputBarControl::setInputBarType(int type, int style) {
    m_type = type;
    m_style = style;
}

void ChatSessionInputBarControl::setInputTextViewWidth(int width) {
    m_textWidth = width;
    layoutParts();
}

void ChatSessionInputBarControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts();
}

void ChatSessionInputBarControl::layoutParts() {
    // In the 50-pixel bar, buttons start at y 9 and the 36-high field at y 7.
    const int buttonTop = (height() - kButtonSide) / 2;
    m_additionalButton->setGeometry(width() - 8 - kButtonSide, buttonTop, kButtonSide, kButtonSide);
    int right = m_additionalButton->x() - 8;
    // isVisibleTo also holds before the bar itself is shown, so the first layout already leaves
    // out a hidden emoji button.
    if (m_emojiButton->isVisibleTo(this)) {
        m_emojiButton->setGeometry(right - kButtonSide, buttonTop, kButtonSide, kButtonSide);
        right = m_emojiButton->x() - 8;
    }
    // Example at width 375: the plus button sits at x 335 and the emoji button at 295, so the
    // field spans x 8 to 287, a width of 279.
    const int width = m_textWidth > 0 ? m_textWidth : right - 8;
    m_inputTextView->setGeometry(8, (height() - kFieldHeight) / 2, width, kFieldHeight);
}

bool ChatSessionInputBarControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_inputTextView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift with Return falls through to the editor and inserts a line break.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            const QString text = m_inputTextView->toPlainText();
            if (!text.trimmed().isEmpty()) {
                // Clearing happens before the signal, so inputTextChanged reports an empty text
                // before sendText arrives.
                m_inputTextView->clear();
                emit sendText(text);
            }
            // Return is consumed even over blank text, so it never adds an empty line.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
