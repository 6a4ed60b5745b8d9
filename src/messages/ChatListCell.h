#pragma once

#include "platform/chat/ChatConversationBaseCell.h"
#include "platform/chat/ChatUserInfo.h"

#include <QDateTime>
#include <functional>

class ChatPortraitView;
class QLabel;

// A conversation row of the message centre: the other party's portrait and name from the contact
// database, the newest message, when it came and the unread count.
class ChatListCell : public ChatConversationBaseCell {
    Q_OBJECT
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ChatListCell");

    explicit ChatListCell(const QString& reuseIdentifier = kReuseIdentifier, QWidget* parent = nullptr);

    // userInfo is the customer's own profile; the row does not need it.
    void showInfoWithModel(const ChatConversationModelPtr& model, const ChatUserInfoPtr& userInfo);

    // Today as "yyyyMMdd"; a time as "yyyy-MM-dd HH:mm:ss"; both in the device's time zone.
    static QString getyyyyMMdd();
    static QString stringFromDate(const QDateTime& date);
    // What "now" is for the rows; the system clock unless a test sets another.
    static void setClock(std::function<QDateTime()> clock);

    ChatPortraitView* imageViewAvatar = nullptr;
    QLabel* labelName = nullptr;
    QLabel* labelContent = nullptr;
    QLabel* labelTime = nullptr;
    QLabel* labelBadge = nullptr;
    QWidget* lineView = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupView();
    void layoutBadge();
};
