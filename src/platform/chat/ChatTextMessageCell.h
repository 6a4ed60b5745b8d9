/*
 * Declares the cell that shows text and notice messages in a word-wrapping label inside the
 * bubble.
 */
#pragma once

#include "platform/chat/ChatMessageBaseCell.h"

// A text message: the words wrap inside the bubble.
class ChatTextMessageCell : public ChatMessageBaseCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ChatTextMessageCell");

    explicit ChatTextMessageCell(const QString& reuseIdentifier = kReuseIdentifier,
                                 QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_textLabel; }
    void setTextColor(const QColor& color);

    // Bubble size for the text when the bubble may be at most maxWidth wide. It works without a
    // cell, so row heights can be computed in advance.
    static QSize sizeForText(const QString& text, int maxWidth);

protected:
    QSize bubbleSize(int maxWidth) const override;
    void fillBubble() override;

private:
    QString text() const;

    QLabel* m_textLabel;
};
