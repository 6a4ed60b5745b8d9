#include "chat/VLIMMessageManager.h"

#include "api/NetworkManager.h"
#include "chat/IMDataBaseManager.h"
#include "core/UserDefaultsKeys.h"
#include "messages/ChatListViewController.h"
#include "models/VLUser.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/Images.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/chat/ChatClient.h"
#include "ui/BadgeLabel.h"
#include "ui/PlainButton.h"
#include "ui/UIButtonBadge.h"

#include <QPushButton>

namespace {

constexpr int kTokenRejected = -1000;

} // namespace

VLIMMessageManager& VLIMMessageManager::shareInstance() {
    // Lives as long as the app; the kit holds it weakly as its profile source.
    static std::shared_ptr<VLIMMessageManager> manager = [] {
        std::shared_ptr<VLIMMessageManager> created(new VLIMMessageManager);
        created->init();
        return created;
    }();
    return *manager;
}

VLIMMessageManager::VLIMMessageManager()
    : m_client(&ChatClient::sharedClient()),
      m_chatListFactory([]() -> QWidget* { return new ChatListViewController; }) {}

VLIMMessageManager::~VLIMMessageManager() = default;

void VLIMMessageManager::init() {
    makeMessageButton();
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("kPostMessageStateNotification"), this,
                                                    [this](const Notification&) { newSystemMessage(); });
}

QPushButton* VLIMMessageManager::messageButton() {
    // A screen that goes away takes the button in its bar with it; the next screen gets a new one in
    // the same state.
    if (!m_messageButton)
        makeMessageButton();
    return m_messageButton;
}

void VLIMMessageManager::makeMessageButton() {
    auto* button = new PlainButton;
    button->setObjectName(QStringLiteral("messageButton"));
    button->setFixedSize(24, 24);
    button->setIcon(iconNamed(QStringLiteral("nav_xiaoxi"), QSize(24, 24)));
    button->setIconSize(QSize(24, 24));
    setBadgeValue(button, QString(""));
    setBadgeMinSize(button, 3);
    setBadgeOriginY(button, 0);
    setBadgeOriginX(button, 14);
    setBadgeBGColor(button, Qt::red);
    badge(button)->setVisible(m_dotVisible);
    QObject::connect(button, &QPushButton::clicked, this, [this, button] { touchButton(button); });
    m_messageButton = button;
}

void VLIMMessageManager::setCurrentUserProvider(std::function<std::shared_ptr<VLUser>()> provider) {
    m_currentUser = std::move(provider);
}

void VLIMMessageManager::setNewMessageCountProvider(std::function<int()> provider) {
    m_newMessageCount = std::move(provider);
}

void VLIMMessageManager::setChatListFactory(std::function<QWidget*()> factory) {
    m_chatListFactory = std::move(factory);
}

void VLIMMessageManager::giveBackChatListVC(QWidget* page) {
    if (!page)
        return;
    page->hide();
    page->setParent(nullptr);
    if (page != m_chatListVC)
        page->deleteLater();
}

void VLIMMessageManager::touchButton(QPushButton*) {
    if (m_block)
        m_block(*this);
}

void VLIMMessageManager::connnectIMWithToken(const QString& token, std::function<void(QString)>,
                                             std::function<void(int)> failure) {
    // Before any connect, so that no message can go out without its row.
    m_client->setUnsentMessageStore(shared_from_this());
    QPointer<VLIMMessageManager> self(this);
    m_client->connect(
        token,
        [self](const QString& userId) {
            if (!self)
                return;
            // A page that an earlier connect made stays with the screen that shows it, until that
            // screen gives it back.
            if (self->m_chatListVC && !self->m_chatListVC->parent())
                self->m_chatListVC->deleteLater();
            self->m_chatListVC = self->m_chatListFactory ? self->m_chatListFactory() : nullptr;
            self->m_userId = userId;

            const std::shared_ptr<VLUser> user = self->m_currentUser ? self->m_currentUser() : nullptr;
            const QString domainName = NetworkManager::sharedInstance().domainName();
            const QString avatarURL = user ? user->avatarURL : QString();
            const QString portrait = avatarURL.isEmpty() ? QString("") : domainName + avatarURL;
            self->m_client->setCurrentUserInfo(
                std::make_shared<ChatUserInfo>(userId, user ? user->name : QString(), portrait));
            self->m_client->setAttachUserInfoToSentMessages(true);
            self->m_client->setUserInfoDataSource(self->weak_from_this());
        },
        [failure](int code) {
            if (failure)
                failure(code);
        },
        [failure] {
            if (failure)
                failure(kTokenRejected);
        });
}

void VLIMMessageManager::connectWithNewToken(std::function<void()> afterReply) {
    QPointer<VLIMMessageManager> self(this);
    // A reply for a customer who has logged out since, or been followed by another, is no one's:
    // it neither signs in nor touches the next customer's token.
    const std::shared_ptr<VLUser> asker = m_currentUser ? m_currentUser() : nullptr;
    const std::function<bool()> askerGone = [self, askedFor = std::weak_ptr<VLUser>(asker),
                                             asked = bool(asker)] {
        if (!asked || !self)
            return false;
        const std::shared_ptr<VLUser> current = self->m_currentUser ? self->m_currentUser() : nullptr;
        return !current || current != askedFor.lock();
    };
    NetworkManager::sharedInstance().connectServerAndReturnIMTokenSuccess(
        [self, afterReply, askerGone](const QJsonObject& reply) {
            if (askerGone())
                return;
            UserDefaults::standardUserDefaults().removeObjectForKey(kIMTokenRequestUnanswered);
            if (self) {
                // Only the token of this very reply belongs to the customer now logged in; a
                // "000000" without one must not fall back to a token an earlier customer left.
                const QJsonValue token = reply.value("datas").toObject().value("token");
                if (reply.value("code").toString() == QLatin1String("000000") && token.isString())
                    self->connnectIMWithToken(token.toString(), {}, {});
                else
                    UserDefaults::standardUserDefaults().removeObjectForKey(kIMToken);
            }
            if (afterReply)
                afterReply();
        },
        [askerGone](const HttpError&) {
            if (askerGone())
                return;
            auto& defaults = UserDefaults::standardUserDefaults();
            defaults.removeObjectForKey(kIMToken);
            defaults.setBool(kIMTokenRequestUnanswered, true);
        });
}

void VLIMMessageManager::connectAtStartUp(const QString& storedToken) {
    if (storedToken.isEmpty() && UserDefaults::standardUserDefaults().boolForKey(kIMTokenRequestUnanswered))
        connectWithNewToken();
    else
        connnectIMWithToken(storedToken, {}, {});
}

void VLIMMessageManager::getUserInfo(const QString& userId, std::function<void(ChatUserInfoPtr)> completion) {
    const ChatUserInfoPtr user = IMDataBaseManager::shareInstance().getUserByUserId(userId);
    if (completion)
        completion(user);
}

void VLIMMessageManager::keepUnsentMessage(const ChatMessagePtr& message) {
    IMDataBaseManager::shareInstance().saveUnsentMessage(message);
}

void VLIMMessageManager::forgetUnsentMessage(const QString& senderId, const QString& uid) {
    IMDataBaseManager::shareInstance().deleteUnsentMessage(senderId, uid);
}

std::vector<ChatMessagePtr> VLIMMessageManager::unsentMessages(const QString& senderId, int conversationType,
                                                               const QString& targetId) {
    return IMDataBaseManager::shareInstance().getUnsentMessages(senderId, conversationType, targetId);
}

void VLIMMessageManager::forgetCustomer() {
    readConversationWithUnreadCount(0);
    // A screen still open keeps nothing on disk for a customer no longer here; the next connect
    // gives the store back.
    m_client->setUnsentMessageStore(nullptr);
    m_client->logout();
    IMDataBaseManager::shareInstance().clearUnsentMessages();
    m_userId.clear();
    // The conversation list page was made for that customer: the next one gets a page of their own
    // at their connect, and until then none. A page on screen stays with its screen until given back.
    if (m_chatListVC && !m_chatListVC->parent())
        m_chatListVC->deleteLater();
    m_chatListVC = nullptr;
}

void VLIMMessageManager::readConversationWithUnreadCount(int count) {
    m_unreadCount.store(count);
    // The icon badge belongs to the main thread; the kit calls this on its own.
    if (isMainThread())
        Application::sharedApplication().setIconBadgeNumber(count);
    else
        dispatchMain([count] { Application::sharedApplication().setIconBadgeNumber(count); });
    QPointer<VLIMMessageManager> self(this);
    dispatchMain([self, count] {
        if (self)
            self->setDotVisible(count >= 1);
    });
}

void VLIMMessageManager::newSystemMessage() {
    QPointer<VLIMMessageManager> self(this);
    dispatchMain([self] {
        if (!self)
            return;
        const int newMessages = self->m_newMessageCount ? self->m_newMessageCount() : 0;
        self->setDotVisible(newMessages >= 1 || self->m_unreadCount.load() > 0);
    });
}

void VLIMMessageManager::setDotVisible(bool visible) {
    m_dotVisible = visible;
    if (m_messageButton && badge(m_messageButton))
        badge(m_messageButton)->setVisible(visible);
}
