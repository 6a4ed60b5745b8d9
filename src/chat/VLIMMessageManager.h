#pragma once

#include "platform/chat/ChatUnsentMessageStore.h"
#include "platform/chat/ChatUserInfoDataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>

class ChatClient;
class QPushButton;
class QWidget;
class VLUser;

// Ties the app to the chat service: connects it with the customer's token, makes the customer the
// kit's current user, answers the kit's profile questions from the contact database and keeps the
// kit's unsent messages there, keeps the conversation list page and owns the one message button
// with its red dot. Made on the main thread.
class VLIMMessageManager final : public QObject,
                                 public ChatUserInfoDataSource,
                                 public ChatUnsentMessageStore,
                                 public std::enable_shared_from_this<VLIMMessageManager> {
    Q_OBJECT
public:
    using Block = std::function<void(VLIMMessageManager&)>;

    static VLIMMessageManager& shareInstance();
    ~VLIMMessageManager() override;

    // Who is logged in, and how many system messages are new: the app state provides them.
    void setCurrentUserProvider(std::function<std::shared_ptr<VLUser>()> provider);
    void setNewMessageCountProvider(std::function<int()> provider);
    // Makes the conversation list page after each successful connect; a ChatListViewController
    // unless another factory is set, none when it is set empty.
    void setChatListFactory(std::function<QWidget*()> factory);

    QWidget* chatListVC() const { return m_chatListVC; }
    // A screen that showed the list page hands it back when it closes, so that the page outlives
    // the screen; a page that a later connect replaced goes then.
    void giveBackChatListVC(QWidget* page);
    QPushButton* messageButton();
    QString userId() const { return m_userId; }
    const Block& block() const { return m_block; }
    void setBlock(Block block) { m_block = std::move(block); }
    int unreadCount() const { return m_unreadCount.load(); }

    void touchButton(QPushButton* button);
    void connnectIMWithToken(const QString& token, std::function<void(QString)> success,
                             std::function<void(int)> failure);
    // Asks the back-end for a new chat token and connects with it, and only with it: a reply other
    // than "000000" or a failed request removes the stored token, which may be an earlier
    // customer's. afterReply runs on every reply, whatever its code.
    void connectWithNewToken(std::function<void()> afterReply = {});
    // The start-up connect of a logged-in customer: with the stored token, or with a new one when
    // the last token request failed on the network and so left none.
    void connectAtStartUp(const QString& storedToken);
    void getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion) override;
    void keepUnsentMessage(const ChatMessagePtr& message) override;
    void forgetUnsentMessage(const QString& senderId, const QString& uid) override;
    std::vector<ChatMessagePtr> unsentMessages(const QString& senderId, int conversationType,
                                               const QString& targetId) override;
    // The session's end: the counts and the dot at 0, the kit signed out with its connection
    // closed, and the unsent messages gone from the device. Every one of them is a logged-out
    // customer's then, whichever chat id sent it.
    void forgetCustomer();
    // May be called on the chat kit's thread.
    void readConversationWithUnreadCount(int count);
    void newSystemMessage();

    // The kit the manager drives; the app's shared client unless a test gives another.
    void setChatClient(ChatClient* client) { m_client = client; }

private:
    VLIMMessageManager();
    void init();
    void makeMessageButton();
    void setDotVisible(bool visible);

    ChatClient* m_client;
    QPointer<QWidget> m_chatListVC;
    QPointer<QPushButton> m_messageButton;
    bool m_dotVisible = false;
    QString m_userId;
    Block m_block;
    std::atomic<int> m_unreadCount{0};
    std::function<std::shared_ptr<VLUser>()> m_currentUser;
    std::function<int()> m_newMessageCount;
    std::function<QWidget*()> m_chatListFactory;
};
