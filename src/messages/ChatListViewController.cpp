#include "messages/ChatListViewController.h"

#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "messages/ChatListCell.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/TableView.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatReceiveMessageDelegate.h"
#include "ui/UIColorHex.h"

#include <QLabel>

namespace {

constexpr int kRowHeight = 60;
constexpr int kEmptyLabelLift = 54;
const std::vector<int> kShownTypes{ChatClient::kConversationTypePrivate};

} // namespace

// The kit calls it on its own thread; the page itself is reached on the GUI thread only.
class ChatListViewController::Receiver final : public ChatReceiveMessageDelegate {
public:
    explicit Receiver(ChatListViewController* page) : m_page(page) {}
    void onReceived(const ChatMessagePtr&, int) override {
        dispatchMain([page = m_page] {
            if (page)
                page->reloadTable();
        });
    }

private:
    QPointer<ChatListViewController> m_page;
};

ChatListViewController::ChatListViewController(QWidget* parent)
    : ChatConversationListViewController(parent), m_receiver(std::make_shared<Receiver>(this)) {
    setConversationAvatarStyle(1);
    setDisplayConversationTypes(kShownTypes);
    ChatClient::sharedClient().setReceiveMessageDelegate(m_receiver);
    QPointer<ChatListViewController> self(this);
    NotificationCenter::defaultCenter().addObserver(
        kChatReceiveMessageNotification, this,
        [self](const Notification& notification) { handleMessageNotification(self, notification); });
}

ChatListViewController::~ChatListViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void ChatListViewController::setDelegate(ChatListViewControllerDelegate* delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
}

ChatListViewControllerDelegate* ChatListViewController::delegate() const {
    return m_delegateObject ? m_delegate : nullptr;
}

QLabel* ChatListViewController::labelEmpty() {
    if (!m_labelEmpty) {
        m_labelEmpty = new QLabel(QStringLiteral("暂无聊天消息"), this);
        m_labelEmpty->setObjectName(QStringLiteral("labelEmpty"));
        m_labelEmpty->setGeometry(0, 0, 120, 20);
        m_labelEmpty->setAlignment(Qt::AlignCenter);
        QFont font = m_labelEmpty->font();
        font.setPixelSize(16);
        m_labelEmpty->setFont(font);
        m_labelEmpty->setStyleSheet(
            QStringLiteral("color: %1;").arg(colorWithHexString(QStringLiteral("#333333"), 1.0).name()));
        m_labelEmpty->move(rect().center() - m_labelEmpty->rect().center());
    }
    return m_labelEmpty;
}

void ChatListViewController::viewDidLoad() {
    ChatConversationListViewController::viewDidLoad();
    setDisplayConversationTypes(kShownTypes);
    TableView* table = conversationListTableView();
    table->setSeparatorStyle(TableView::SeparatorStyle::None);
    table->registerCell(ChatListCell::kReuseIdentifier, [] { return new ChatListCell; });
    table->setBackgroundColor(colorWithHexString(QStringLiteral("#EFF4F7"), 1.0));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));
    setPalette(palette);
    QLabel* empty = labelEmpty();
    setEmptyConversationView(empty);
    resizeEvent(nullptr);
}

void ChatListViewController::resizeEvent(QResizeEvent* event) {
    ChatConversationListViewController::resizeEvent(event);
    // Centred on the page, whatever size the centre gives it, and lifted above the middle.
    if (m_labelEmpty)
        m_labelEmpty->move(rect().center() - m_labelEmpty->rect().center() - QPoint(0, kEmptyLabelLift));
}

void ChatListViewController::viewWillAppear(bool animated) {
    ChatConversationListViewController::viewWillAppear(animated);
    // Names and logos the community choice wrote reach the kit's own views.
    ChatClient& client = ChatClient::sharedClient();
    for (const ChatUserInfoPtr& profile : IMDataBaseManager::shareInstance().getAllUserInfo())
        client.refreshUserInfoCache(profile, profile->userId);
    reloadTable();
}

void ChatListViewController::viewDidAppear(bool animated) {
    ChatConversationListViewController::viewDidAppear(animated);
}

void ChatListViewController::viewWillDisappear(bool animated) {
    ChatConversationListViewController::viewWillDisappear(animated);
}

void ChatListViewController::viewDidDisappear(bool animated) {
    ChatConversationListViewController::viewDidDisappear(animated);
}

std::vector<ChatConversationModelPtr>
ChatListViewController::willReloadTableData(std::vector<ChatConversationModelPtr> rows) {
    for (const ChatConversationModelPtr& row : rows) {
        if (row->conversationType == ChatClient::kConversationTypePrivate)
            row->conversationModelType = ChatConversationModel::Customization;
    }
    return rows;
}

int ChatListViewController::rcConversationListTableViewHeightForRow(TableView&, const IndexPath&) {
    return kRowHeight;
}

TableViewCell* ChatListViewController::rcConversationListTableView(TableView& tableView,
                                                                   const IndexPath& indexPath) {
    if (indexPath.row >= int(conversationListDataSource().size()))
        return new ChatConversationBaseCell;
    auto* cell = static_cast<ChatListCell*>(tableView.dequeueReusableCell(ChatListCell::kReuseIdentifier));
    cell->showInfoWithModel(conversationListDataSource()[indexPath.row],
                            ChatClient::sharedClient().currentUserInfo());
    return cell;
}

void ChatListViewController::rcConversationListTableViewCommitDelete(TableView&, const IndexPath& indexPath) {
    auto& rows = conversationListDataSource();
    if (indexPath.row >= int(rows.size()))
        return;
    const ChatConversationModelPtr model = rows[indexPath.row];
    ChatClient& client = ChatClient::sharedClient();
    client.removeConversation(ChatClient::kConversationTypePrivate, model->targetId);
    client.clearMessages(ChatClient::kConversationTypePrivate, model->targetId);
    IMDataBaseManager::shareInstance().deleteFriendFromDB(model->targetId);
    // The client's total already leaves the removed conversation out.
    VLIMMessageManager::shareInstance().readConversationWithUnreadCount(client.totalUnreadCount());
    rows.erase(rows.begin() + indexPath.row);
    reloadTable();
}

void ChatListViewController::onSelectedTableRow(int conversationModelType,
                                                const ChatConversationModelPtr& model,
                                                const IndexPath& indexPath) {
    conversationListTableView()->deselectRow(indexPath, true);
    if (ChatListViewControllerDelegate* listener = delegate())
        listener->imChatListViewController(this, indexPath, conversationModelType, model);
}

void ChatListViewController::refreshConversationTableViewWithConversationModel(
    const ChatConversationModelPtr& model) {
    // The row keeps its conversation type, which opens the chat when the row is tapped.
    if (model)
        model->conversationModelType = ChatConversationModel::Customization;
    ChatConversationListViewController::refreshConversationTableViewWithConversationModel(model);
}

void ChatListViewController::handleMessageNotification(QPointer<ChatListViewController> self,
                                                       const Notification& notification) {
    const ChatMessagePtr message = notification.object.value<ChatMessagePtr>();
    if (!message)
        return;
    const int left = notification.userInfo.value(QStringLiteral("left")).toInt();
    ChatClient& client = ChatClient::sharedClient();
    const bool bareContent = message->content && message->content->kind() == QLatin1String("base");
    if (message->conversationType == ChatClient::kConversationTypePrivate) {
        ChatConversationModelPtr model;
        if (const ChatConversationPtr conversation =
                client.getConversation(message->conversationType, message->targetId)) {
            model = std::make_shared<ChatConversationModel>(*conversation);
            model->conversationModelType = ChatConversationModel::Customization;
        }
        dispatchMain([self, model, left] {
            if (!self)
                return;
            if (model)
                self->refreshConversationTableViewWithConversationModel(model);
            self->notifyUpdateUnreadMessageCount();
            if (left == 0)
                self->refreshConversationTableViewIfNeeded();
        });
    } else if (bareContent) {
        auto model = std::make_shared<ChatConversationModel>();
        model->conversationType = message->conversationType;
        model->targetId = message->targetId;
        model->conversationModelType = ChatConversationModel::Customization;
        model->senderUserId = message->senderUserId;
        model->lastestMessage = message->content;
        dispatchMain([self, model, notification] {
            if (!self)
                return;
            self->refreshConversationTableViewWithConversationModel(model);
            self->ChatConversationListViewController::didReceiveMessageNotification(notification);
            self->notifyUpdateUnreadMessageCount();
        });
    } else {
        dispatchMain([self, notification] {
            if (!self)
                return;
            self->ChatConversationListViewController::didReceiveMessageNotification(notification);
            self->notifyUpdateUnreadMessageCount();
        });
    }
    VLIMMessageManager::shareInstance().readConversationWithUnreadCount(client.unreadCount(kShownTypes));
    dispatchMain([self] {
        if (self)
            self->refreshConversationTableViewIfNeeded();
    });
}
