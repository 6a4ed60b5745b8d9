#pragma once

#include "platform/TableViewCell.h"
#include "platform/chat/ChatMessageModel.h"

class ChatPortraitView;
class QFrame;
class QLabel;

// A message row of the chat screen: an optional time line, the sender's portrait and the bubble
// that a subclass fills. The parts are laid out once per fill, for the width given, so that the
// screen's before-showing hook may move them afterwards.
class ChatMessageBaseCell : public TableViewCell {
    Q_OBJECT
public:
    static constexpr int kEdge = 10;
    static constexpr int kPortraitSide = 40;
    static constexpr int kBubbleGap = 5;
    static constexpr int kTimeHeight = 20;
    static constexpr int kNameHeight = 16;

    explicit ChatMessageBaseCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    ChatMessageModelPtr model() const { return m_model; }
    // 1 sent, 2 received.
    int messageDirection() const { return m_direction; }
    // 0 square, 1 circular.
    int portraitStyle() const { return m_portraitStyle; }
    void setPortraitStyle(int style);

    QLabel* messageTimeLabel() const { return m_timeLabel; }
    ChatPortraitView* portraitImageView() const { return m_portrait; }
    QFrame* messageContentView() const { return m_bubble; }
    QLabel* nicknameLabel() const { return m_nicknameLabel; }

    void setDataModel(const ChatMessageModelPtr& model, int width, bool displayUserName);
    // The red mark of a message that failed to send; a tap on it sends the message again.
    QLabel* failedMark() const { return m_statusView; }
    // Whether the last press on the row went down on the failed mark. The press goes on to the
    // list, which alone tells a tap from a drag.
    bool pressedOnFailedMark() const { return m_pressedOnFailedMark; }

    // The height of a row of the message whose bubble has the size.
    static int rowHeight(const ChatMessageModel& model, QSize bubbleSize, bool displayUserName);
    // The widest a bubble may be in a row of the width.
    static int maxBubbleWidth(int rowWidth);
    // "HH:mm" today, else "yyyy-MM-dd HH:mm".
    static QString timeText(qint64 milliseconds);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    virtual QSize bubbleSize(int maxWidth) const = 0;
    // Lays the content into the bubble, which already has its size.
    virtual void fillBubble() = 0;

private:
    ChatMessageModelPtr m_model;
    int m_direction = 2;
    int m_portraitStyle = 0;
    QLabel* m_timeLabel;
    ChatPortraitView* m_portrait;
    QFrame* m_bubble;
    QLabel* m_nicknameLabel;
    QLabel* m_statusView;
    bool m_pressedOnFailedMark = false;
};
