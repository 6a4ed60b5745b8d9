/*
 * Lays out one message row and fills it. setDataModel places the parts from top to bottom: the
 * optional time pill, the portrait and the optional nickname. It then asks the subclass for the
 * bubble size, positions the bubble and lets the subclass fill it. The static rowHeight and
 * maxBubbleWidth use the same constants, so a row's height can be computed without a cell. For
 * received messages the sender's profile is fetched asynchronously and applied only if the cell
 * still shows that model.
 */
#include "platform/chat/ChatMessageBaseCell.h"

#include "platform/Dispatch.h"
#include "platform/ImageLoader.h"
#include "platform/Images.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatPortraitView.h"

#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>

namespace {

const QString kDefaultPortrait = QStringLiteral("chat_moren_yonghu");
// The mark is small; a finger around it still hits it.
constexpr int kFailedMarkSlop = 8;

// An empty address shows the default portrait at the view's size. Otherwise the loader is given
// the address together with the default name.
void showPortrait(ChatPortraitView* view, const QString& url) {
    if (url.isEmpty())
        view->setPixmap(imageNamed(kDefaultPortrait, view->size()));
    else
        ImageLoader::sharedInstance().setImage(view, QUrl(url), kDefaultPortrait);
}

} // namespace

ChatMessageBaseCell::ChatMessageBaseCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(reuseIdentifier, parent) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    m_timeLabel = new QLabel(this);
    m_timeLabel->setObjectName(QStringLiteral("messageTimeLabel"));
    m_timeLabel->setAlignment(Qt::AlignCenter);
    // A style sheet outranks the palette once the label is polished, so the pill's colour lives there.
    m_timeLabel->setStyleSheet(
        QStringLiteral("background-color: #c8c8c8; color: white; border-radius: 3px; font-size: 11px;"));
    m_portrait = new ChatPortraitView(this);
    m_portrait->setObjectName(QStringLiteral("portraitImageView"));
    m_bubble = new QFrame(this);
    m_bubble->setObjectName(QStringLiteral("messageContentView"));
    m_nicknameLabel = new QLabel(this);
    m_nicknameLabel->setObjectName(QStringLiteral("nicknameLabel"));
    m_nicknameLabel->setTextFormat(Qt::PlainText);
    m_nicknameLabel->setStyleSheet(QStringLiteral("color: #999999; font-size: 12px;"));
    m_statusView = new QLabel(QStringLiteral("!"), this);
    m_statusView->setObjectName(QStringLiteral("messageFailedView"));
    m_statusView->setAccessibleName(QStringLiteral("重新发送"));
    m_statusView->setAlignment(Qt::AlignCenter);
    m_statusView->setStyleSheet(
        QStringLiteral("color: white; background: #f43530; border-radius: 9px; font-weight: bold;"));
    m_statusView->hide();
}

void ChatMessageBaseCell::mousePressEvent(QMouseEvent* event) {
    // The 18×18 mark grows by 8 pixels on each side, to a 34×34 hit area. The press is only
    // recorded here and then passed on.
    const QRect mark = m_statusView->geometry().marginsAdded(
        QMargins(kFailedMarkSlop, kFailedMarkSlop, kFailedMarkSlop, kFailedMarkSlop));
    m_pressedOnFailedMark = m_statusView->isVisible() && mark.contains(event->position().toPoint());
    TableViewCell::mousePressEvent(event);
}

void ChatMessageBaseCell::setPortraitStyle(int style) {
    m_portraitStyle = style;
    // The radius follows the portrait's current width, so setDataModel calls this again after
    // sizing the portrait. With the 40-pixel side, style 1 gives a radius of 20 and a round
    // picture.
    m_portrait->setCornerRadius(style == 1 ? m_portrait->width() / 2 : 4);
}

int ChatMessageBaseCell::maxBubbleWidth(int rowWidth) {
    // Both sides leave room for the edge, the portrait and the gap, plus 20 more pixels. A
    // 375-wide row gives 375 − 110 − 20 = 245. Narrow rows never go below 60.
    return qMax(60, rowWidth - 2 * (kEdge + kPortraitSide + kBubbleGap) - 20);
}

// Must match the vertical layout of setDataModel. With the time shown, the name shown and a
// 40-high bubble: 10 + 30 + max(40, 16 + 40) + 10 = 106.
int ChatMessageBaseCell::rowHeight(const ChatMessageModel& model, QSize bubbleSize, bool displayUserName) {
    const bool showsName = displayUserName && model.message->messageDirection == ChatMessage::Receive;
    int height = kEdge;
    if (model.isDisplayMessageTime)
        height += kTimeHeight + kEdge;
    height += qMax(kPortraitSide, (showsName ? kNameHeight : 0) + bubbleSize.height());
    return height + kEdge;
}

QString ChatMessageBaseCell::timeText(qint64 milliseconds) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milliseconds);
    // Compared with today's local date, so a time from yesterday gets the full date.
    if (time.date() == QDate::currentDate())
        return time.toString(QStringLiteral("HH:mm"));
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

void ChatMessageBaseCell::setDataModel(const ChatMessageModelPtr& model, int width, bool displayUserName) {
    // The pressed flag is cleared because a reused cell must not carry a press from its previous
    // message.
    m_model = model;
    m_pressedOnFailedMark = false;
    const ChatMessage& message = *model->message;
    m_direction = message.messageDirection;
    const bool sent = m_direction == ChatMessage::Send;

    int top = kEdge;
    m_timeLabel->setVisible(model->isDisplayMessageTime);
    if (model->isDisplayMessageTime) {
        m_timeLabel->setText(timeText(message.sentTime));
        const int timeWidth = m_timeLabel->fontMetrics().horizontalAdvance(m_timeLabel->text()) + 12;
        m_timeLabel->setGeometry((width - timeWidth) / 2, top, timeWidth, kTimeHeight);
        top += kTimeHeight + kEdge;
    }

    // Sent messages put the portrait at the right edge and received ones at the left. The bubble
    // mirrors this below.
    m_portrait->setGeometry(sent ? width - kEdge - kPortraitSide : kEdge, top, kPortraitSide, kPortraitSide);
    setPortraitStyle(m_portraitStyle);

    const bool showsName = displayUserName && !sent;
    m_nicknameLabel->setVisible(showsName);
    const int bubbleLeft = kEdge + kPortraitSide + kBubbleGap;
    int bubbleTop = top;
    if (showsName) {
        m_nicknameLabel->setGeometry(bubbleLeft, top, maxBubbleWidth(width), kNameHeight);
        bubbleTop += kNameHeight;
    }
    // The subclass size is asked only after m_model is set, because bubbleSize reads the new
    // model.
    const QSize size = bubbleSize(maxBubbleWidth(width));
    m_bubble->setGeometry(sent ? width - bubbleLeft - size.width() : bubbleLeft, bubbleTop, size.width(),
                          size.height());
    m_bubble->setStyleSheet(
        sent ? QStringLiteral("QFrame#messageContentView { background: #1a9ef2; border-radius: 6px; }")
             : QStringLiteral("QFrame#messageContentView { background: white; border-radius: 6px; }"));
    // Filling comes after the geometry because subclasses size their content from the bubble's
    // rect.
    fillBubble();

    m_statusView->setVisible(model->sentStatus == ChatMessageModel::SentFailed);
    // The mark sits 24 pixels left of the bubble and is centred on its height.
    m_statusView->setGeometry(m_bubble->x() - 24, m_bubble->y() + (size.height() - 18) / 2, 18, 18);

    // The sender's profile: the customer's own, else what the client knows or can ask for.
    ChatClient& client = ChatClient::sharedClient();
    if (sent) {
        const ChatUserInfoPtr me = client.currentUserInfo();
        showPortrait(m_portrait, me ? me->portraitUri : QString());
        return;
    }
    // The default portrait and the raw sender id show until the profile answer arrives. This also
    // keeps a reused cell from showing the previous sender.
    showPortrait(m_portrait, QString());
    m_nicknameLabel->setText(message.senderUserId);
    // The guarded pointer turns null if the cell is destroyed before the answer. Comparing m_model
    // with the captured model drops answers meant for a message the cell no longer shows.
    QPointer<ChatMessageBaseCell> self(this);
    const ChatMessageModelPtr filled = model;
    client.getUserInfo(message.senderUserId, [self, filled](ChatUserInfoPtr profile) {
        // Only an answer for the message still shown, on the GUI thread, changes the row.
        if (!isMainThread() || !self || self->m_model != filled || !profile)
            return;
        if (!profile->name.isEmpty())
            self->m_nicknameLabel->setText(profile->name);
        showPortrait(self->m_portrait, profile->portraitUri);
    });
}
