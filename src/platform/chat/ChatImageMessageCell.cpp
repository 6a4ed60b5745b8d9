/*
 * Shows a picture message as a thumbnail stretched over the bubble. sizeForModel decodes the
 * message bytes once and stores the result in the model's thumbnail. setDataModel asks for the
 * bubble size before it calls fillBubble, so the thumbnail is ready by the time the label shows
 * it. Without a readable picture the bubble is an 80-pixel square showing a question mark.
 */
#include "platform/chat/ChatImageMessageCell.h"

#include "platform/chat/ChatImageMessage.h"

#include <QFrame>
#include <QLabel>

namespace {

constexpr int kUnreadableSide = 80;

} // namespace

ChatImageMessageCell::ChatImageMessageCell(const QString& reuseIdentifier, QWidget* parent)
    : ChatMessageBaseCell(reuseIdentifier, parent) {
    m_pictureView = new QLabel(messageContentView());
    m_pictureView->setObjectName(QStringLiteral("pictureView"));
    m_pictureView->setScaledContents(true);
}

QSize ChatImageMessageCell::sizeForModel(ChatMessageModel& model) {
    // A picture that cannot be decoded leaves the thumbnail null, so it is decoded again on every
    // call. A readable 1024×512 picture gives a 120×60 thumbnail.
    if (model.thumbnail.isNull()) {
        if (auto image = std::dynamic_pointer_cast<ChatImageMessage>(model.message->content)) {
            const QImage picture = image->image();
            if (!picture.isNull())
                model.thumbnail = picture.scaled(kMaxThumbnailSide, kMaxThumbnailSide, Qt::KeepAspectRatio,
                                                 Qt::SmoothTransformation);
        }
    }
    if (model.thumbnail.isNull())
        return {kUnreadableSide, kUnreadableSide};
    // Each side is at least 24 pixels. A 120×10 thumbnail makes a 120×24 bubble, and the label
    // stretches the picture to fill it.
    return model.thumbnail.size().expandedTo(QSize(24, 24));
}

QSize ChatImageMessageCell::bubbleSize(int) const {
    return model() ? sizeForModel(*model()) : QSize(kUnreadableSide, kUnreadableSide);
}

void ChatImageMessageCell::fillBubble() {
    m_pictureView->setGeometry(messageContentView()->rect());
    if (model() && !model()->thumbnail.isNull())
        m_pictureView->setPixmap(QPixmap::fromImage(model()->thumbnail));
    else
        m_pictureView->setText(QStringLiteral("?"));
}
