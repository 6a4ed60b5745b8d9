#include "messages/ConversationViewController.h"

#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "platform/BarButtonItem.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatMessageBaseCell.h"
#include "platform/chat/ChatPluginBoardView.h"
#include "platform/chat/ChatPortraitView.h"
#include "platform/chat/ChatReceiveMessageDelegate.h"
#include "platform/chat/ChatSessionInputBarControl.h"
#include "platform/chat/ChatTextMessageCell.h"
#include "ui/UIColorHex.h"
#include "ui/VLProgressHUD.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kPortraitSide = 30;
constexpr int kReceivedPortraitX = 14;
constexpr int kReceivedBubbleX = 56;
constexpr int kSentEdge = 44;
constexpr int kImageBubbleShift = 6;
constexpr int kLocationItem = 2;

} // namespace

// Told of received messages on the kit's thread while the screen holds the kit's one slot.
class ConversationViewController::Receiver final : public ChatReceiveMessageDelegate {
public:
    void onReceived(const ChatMessagePtr& message, int) override {
        // The contact database and the kit's cache are both safe from this thread.
        if (const ChatUserInfoPtr contact =
                IMDataBaseManager::shareInstance().getUserByUserId(message->targetId))
            ChatClient::sharedClient().refreshUserInfoCache(contact, message->targetId);
    }
};

ConversationViewController::ConversationViewController(QWidget* parent)
    : ChatConversationViewController(parent), m_receiver(std::make_shared<Receiver>()) {}

ConversationViewController::~ConversationViewController() = default;

void ConversationViewController::viewDidLoad() {
    ChatConversationViewController::viewDidLoad();
    setupUI();
    ChatClient::sharedClient().setReceiveMessageDelegate(m_receiver);
}

void ConversationViewController::viewWillAppear(bool animated) {
    ChatConversationViewController::viewWillAppear(animated);
    // The conversation was just marked read; what came while the screen was away counts no more.
    VLIMMessageManager::shareInstance().readConversationWithUnreadCount(
        ChatClient::sharedClient().totalUnreadCount());
    // The keyboard goes away.
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void ConversationViewController::viewDidDisappear(bool animated) {
    ChatConversationViewController::viewDidDisappear(animated);
    if (QWidget* focused = focusWidget())
        focused->clearFocus();
}

void ConversationViewController::setupUI() {
    const int width = Window::kWidth;
    QPointer<ConversationViewController> self(this);
    navigationItem()->setLeftBarButtonItem(
        BarButtonItem::withImage(imageNamed(QStringLiteral("nav_back")), [self] {
            if (self)
                self->backToViewController();
        }));

    conversationMessageCollectionView()->setBackgroundColor(
        colorWithHexString(QStringLiteral("#eff4f7"), 1.0));
    displayUserNameInCell = false;

    ChatSessionInputBarControl* bar = chatSessionInputBarControl();
    bar->setInputBarType(0, 7);
    bar->setStyleSheet(QStringLiteral("ChatSessionInputBarControl { background: white; }"));
    bar->emojiButton()->hide();
    QPlainTextEdit* input = bar->inputTextView();
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border-radius: 4px;"
                                        " border: %1px solid lightgrey; }")
                             .arg(qMax(1, int(1.0 / scale + 0.5))));
    bar->setInputTextViewWidth(width - 64);

    // No location can be sent.
    pluginBoardView()->removeItemAt(kLocationItem);
}

void ConversationViewController::backToViewController() {
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void ConversationViewController::willDisplayMessageCell(ChatMessageBaseCell* cell, const IndexPath&) {
    if (!cell)
        return;
    const int width = Window::kWidth;
    cell->setPortraitStyle(1);

    // The kit's style sheet would outrank a palette or a font set beside it.
    QLabel* time = cell->messageTimeLabel();
    time->setStyleSheet(QStringLiteral("background-color: %1; color: white; border-radius: 3px;"
                                       " font-size: 10px;")
                            .arg(colorWithHexString(QStringLiteral("#dddddd"), 1.0).name()));

    ChatPortraitView* portrait = cell->portraitImageView();
    portrait->setGeometry(portrait->x(), portrait->y() + 2, kPortraitSide, kPortraitSide);
    portrait->setCornerRadius(kPortraitSide / 2);

    QFrame* bubble = cell->messageContentView();
    const bool received = cell->messageDirection() == ChatMessage::Receive;
    if (received) {
        portrait->move(kReceivedPortraitX, portrait->y());
        bubble->move(kReceivedBubbleX, bubble->y());
    } else {
        portrait->move(width - kSentEdge, portrait->y());
        bubble->move(width - kSentEdge - bubble->width(), bubble->y());
    }

    if (auto* textCell = qobject_cast<ChatTextMessageCell*>(cell)) {
        if (cell->messageDirection() == ChatMessage::Send) {
            textCell->setTextColor(Qt::white);
            const ChatUserInfoPtr me = ChatClient::sharedClient().currentUserInfo();
            if (me && me->portraitUri.isEmpty())
                portrait->setPixmap(imageNamed(QStringLiteral("chat_moren_yonghu"), portrait->size()));
        } else {
            textCell->setTextColor(Qt::black);
        }
    } else if (cell->model() &&
               std::dynamic_pointer_cast<ChatImageMessage>(cell->model()->message->content) && !received) {
        bubble->move(bubble->x() - kImageBubbleShift, bubble->y());
    }
}

void ConversationViewController::didSendMessage(int status, const std::shared_ptr<ChatMessageContent>&) {
    conversationMessageCollectionView()->reloadData();
    // The red mark alone would not say that waiting is all it takes.
    if (status == ChatClient::ErrorSendTooFrequent)
        VLProgressHUD::showFailureText(kSendTooFrequentText);
}

void ConversationViewController::notifyUpdateUnreadMessageCount() {
    ChatConversationViewController::notifyUpdateUnreadMessageCount();
    conversationMessageCollectionView()->reloadData();
}

// No typing status is sent.
void ConversationViewController::inputTextChanged(const QString&) {}
