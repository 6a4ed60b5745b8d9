/*
 * Shows text and notice messages in a wrapping label. sizeForText measures the text with the same
 * font and paddings that fillBubble uses to place the label, so the bubble fits the wrapped text.
 * Other content kinds give empty text and a minimum bubble.
 */
#include "platform/chat/ChatTextMessageCell.h"

#include "platform/chat/ChatNoticeMessage.h"
#include "platform/chat/ChatTextMessage.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>

namespace {

constexpr int kPaddingX = 10;
constexpr int kPaddingY = 9;
constexpr int kFontPixels = 15;

QFont textFont() {
    QFont font;
    font.setPixelSize(kFontPixels);
    return font;
}

} // namespace

ChatTextMessageCell::ChatTextMessageCell(const QString& reuseIdentifier, QWidget* parent)
    : ChatMessageBaseCell(reuseIdentifier, parent) {
    m_textLabel = new QLabel(messageContentView());
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    // What another person wrote is shown as it is, never as markup.
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setFont(textFont());
    m_textLabel->setTextInteractionFlags(Qt::NoTextInteraction);
}

QSize ChatTextMessageCell::sizeForText(const QString& text, int maxWidth) {
    const QFontMetrics metrics(textFont());
    // The text is wrapped at the bubble width minus the side paddings. The 100000 height lets any
    // length of text fit while it is measured.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, maxWidth - 2 * kPaddingX, 100000),
                                              Qt::TextWordWrap | Qt::TextWrapAnywhere, text);
    // Width has a 16-pixel floor plus padding and 2 more pixels. Height covers at least one line.
    // With maxWidth 245 the text wraps at 225, and a 30-pixel word gives a bubble 52 wide and one
    // line plus 18 high.
    return {qMax(bounds.width(), 16) + 2 * kPaddingX + 2,
            qMax(bounds.height(), metrics.height()) + 2 * kPaddingY};
}

// Text content and notice content are both shown as text. Any other content, or no model, gives an
// empty string.
QString ChatTextMessageCell::text() const {
    if (!model())
        return {};
    const auto& content = model()->message->content;
    if (auto text = std::dynamic_pointer_cast<ChatTextMessage>(content))
        return text->content;
    if (auto notice = std::dynamic_pointer_cast<ChatNoticeMessage>(content))
        return notice->message;
    return {};
}

QSize ChatTextMessageCell::bubbleSize(int maxWidth) const {
    return sizeForText(text(), maxWidth);
}

void ChatTextMessageCell::fillBubble() {
    m_textLabel->setText(text());
    // The label takes the padded area grown by one pixel above and below, matching the size
    // measured in sizeForText.
    m_textLabel->setGeometry(kPaddingX, kPaddingY - 1, messageContentView()->width() - 2 * kPaddingX,
                             messageContentView()->height() - 2 * kPaddingY + 2);
    // Sent messages use white text on the blue bubble, and received ones black on white.
    setTextColor(messageDirection() == ChatMessage::Send ? Qt::white : Qt::black);
}

void ChatTextMessageCell::setTextColor(const QColor& color) {
    // The bubble's style sheet re-polishes the label and drops a bare palette, so the colour goes
    // into the label's own style sheet too.
    QPalette palette = m_textLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    m_textLabel->setPalette(palette);
    m_textLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}
