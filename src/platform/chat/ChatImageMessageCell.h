#pragma once

#include "platform/chat/ChatMessageBaseCell.h"

// A picture message: the picture scaled into the bubble; the screen opens it larger on a click.
class ChatImageMessageCell : public ChatMessageBaseCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ChatImageMessageCell");
    static constexpr int kMaxThumbnailSide = 120;

    explicit ChatImageMessageCell(const QString& reuseIdentifier = kReuseIdentifier,
                                  QWidget* parent = nullptr);

    QLabel* pictureView() const { return m_pictureView; }

    // Decodes the picture once into the model.
    static QSize sizeForModel(ChatMessageModel& model);

protected:
    QSize bubbleSize(int maxWidth) const override;
    void fillBubble() override;

private:
    QLabel* m_pictureView;
};
