#include "messages/MessageViewController.h"

#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "core/UserDefaultsKeys.h"
#include "messages/ChatListCell.h"
#include "messages/ConversationViewController.h"
#include "messages/SystemMessageViewController.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "ui/PlainLabel.h"
#include "ui/UIColorHex.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>

namespace {

constexpr int kMenuHeight = 44;
// The navigation bar and the menu above the pages.
constexpr int kPagesTop = 108;
constexpr int kUnderlineHeight = 2;
constexpr int kSwitchMs = 200;

void setTitleColor(QPushButton* button, const QString& hex) {
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; font-size: 15px;"
                       " color: %1; }")
            .arg(colorWithHexString(hex, 1.0).name()));
}

} // namespace

MessageViewController::MessageViewController(QWidget* parent) : BackViewController(parent) {}

MessageViewController::~MessageViewController() {
    // The list page belongs to the glue, which keeps it for the next centre.
    if (ChatListViewController* page = shownChatList()) {
        if (page->delegate() == this)
            page->setDelegate(nullptr);
        VLIMMessageManager::shareInstance().giveBackChatListVC(page);
    }
}

ChatListViewController* MessageViewController::shownChatList() const {
    // A later centre may have taken the page, and a reconnect may have made a new one: this centre
    // speaks to the page in its own container, if any.
    return m_chatContainer
               ? m_chatContainer->findChild<ChatListViewController*>(QString(), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void MessageViewController::viewDidLoad() {
    BackViewController::viewDidLoad();
    initUI();
}

void MessageViewController::initUI() {
    setTitle(QStringLiteral("消息列表"));
    const int width = Window::kWidth;

    _topMenuView = new QWidget(this);
    _topMenuView->setObjectName(QStringLiteral("topMenuView"));
    _topMenuView->setAutoFillBackground(true);
    _topMenuView->setGeometry(0, 0, width, kMenuHeight + 1);
    _chatVCButton = new QPushButton(QStringLiteral("聊天消息"), _topMenuView);
    _chatVCButton->setObjectName(QStringLiteral("chatVCButton"));
    _chatVCButton->setGeometry(0, 0, width / 2, kMenuHeight);
    setTitleColor(_chatVCButton, QStringLiteral("#1A9EF2"));
    _systemVCButton = new QPushButton(QStringLiteral("系统消息"), _topMenuView);
    _systemVCButton->setObjectName(QStringLiteral("systemVCButton"));
    _systemVCButton->setGeometry(width / 2, 0, width / 2, kMenuHeight);
    setTitleColor(_systemVCButton, QStringLiteral("#333333"));
    _blueBottomLine = new QWidget(_topMenuView);
    _blueBottomLine->setObjectName(QStringLiteral("blueBottomLine"));
    fillBackground(_blueBottomLine, colorWithHexString(QStringLiteral("#1A9EF2"), 1.0));
    _blueBottomLine->setGeometry(0, kMenuHeight - kUnderlineHeight, width / 2, kUnderlineHeight);

    QObject::connect(_chatVCButton, &QPushButton::clicked, this, [this] { selectedChatVC(_chatVCButton); });
    QObject::connect(_systemVCButton, &QPushButton::clicked, this,
                     [this] { selectedSystemVC(_systemVCButton); });

    auto* hairline = new QWidget(_topMenuView);
    hairline->setObjectName(QStringLiteral("menuHairline"));
    fillBackground(hairline, colorWithHexString(QStringLiteral("#DDDDDD"), 1.0));
    const qreal scale =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->devicePixelRatio() : 1.0;
    hairline->setGeometry(0, kMenuHeight, width, qMax(1, int(1.0 / scale + 0.5)));

    _contentScrollView = new ScrollView(this);
    _contentScrollView->setObjectName(QStringLiteral("contentScrollView"));
    // Only the menu switches the pages.
    _contentScrollView->setScrollEnabled(false);
    _contentScrollView->setGeometry(0, kMenuHeight + 1, width, Window::kHeight - kPagesTop);
    loadViewController();
}

void MessageViewController::loadViewController() {
    const int width = Window::kWidth;
    const int pageHeight = Window::kHeight - kPagesTop;
    m_chatContainer = new QWidget(_contentScrollView->contentView());
    m_chatContainer->setObjectName(QStringLiteral("chatContainer"));
    m_chatContainer->setGeometry(0, 0, width, pageHeight);
    if (auto* page =
            qobject_cast<ChatListViewController*>(VLIMMessageManager::shareInstance().chatListVC())) {
        page->setDelegate(this);
        page->view()->setParent(m_chatContainer);
        page->setGeometry(0, 0, width, pageHeight);
        page->conversationListTableView()->reloadData();
        page->show();
    }

    auto* systemContainer = new QWidget(_contentScrollView->contentView());
    systemContainer->setObjectName(QStringLiteral("systemContainer"));
    systemContainer->setGeometry(width, 0, width, pageHeight);
    _systemMessageVC = new SystemMessageViewController;
    _systemMessageVC->setLastMessageId(
        UserDefaults::standardUserDefaults().integerForKey(kUDKeyLastMessageID));
    _systemMessageVC->setParent(systemContainer);
    _systemMessageVC->setGeometry(0, 0, width, pageHeight);
    _systemMessageVC->view()->show();
    _contentScrollView->setContentSize(QSize(2 * width, pageHeight));
}

void MessageViewController::moveUnderline(int x, int pageOffset) {
    m_underlineX = x;
    auto* slide = new QPropertyAnimation(_blueBottomLine, "pos", _blueBottomLine);
    slide->setDuration(kSwitchMs);
    slide->setEndValue(QPoint(x, _blueBottomLine->y()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    _contentScrollView->setContentOffset(QPoint(pageOffset, 0), true);
}

void MessageViewController::selectedChatVC(QPushButton*) {
    setTitleColor(_chatVCButton, QStringLiteral("#1A9EF2"));
    setTitleColor(_systemVCButton, QStringLiteral("#333333"));
    moveUnderline(0, 0);
}

void MessageViewController::selectedSystemVC(QPushButton*) {
    setTitleColor(_systemVCButton, QStringLiteral("#1A9EF2"));
    setTitleColor(_chatVCButton, QStringLiteral("#333333"));
    moveUnderline(int(Window::kWidth * 0.5), Window::kWidth);
}

void MessageViewController::viewWillAppear(bool animated) {
    BackViewController::viewWillAppear(animated);
    if (ChatListViewController* page = shownChatList())
        page->viewWillAppear(animated);
}

void MessageViewController::viewDidAppear(bool animated) {
    BackViewController::viewDidAppear(animated);
    if (ChatListViewController* page = shownChatList())
        page->viewDidAppear(animated);
}

void MessageViewController::viewWillDisappear(bool animated) {
    BackViewController::viewWillDisappear(animated);
    if (ChatListViewController* page = shownChatList())
        page->viewWillDisappear(animated);
}

void MessageViewController::viewDidDisappear(bool animated) {
    BackViewController::viewDidDisappear(animated);
    if (ChatListViewController* page = shownChatList())
        page->viewDidDisappear(animated);
}

void MessageViewController::imChatListViewController(ChatListViewController* controller,
                                                     const IndexPath& indexPath, int,
                                                     const ChatConversationModelPtr& conversationModel) {
    if (!conversationModel)
        return;
    auto* chat = new ConversationViewController;
    chat->conversationType = conversationModel->conversationType;
    chat->targetId = conversationModel->targetId;
    if (const ChatUserInfoPtr contact = IMDataBaseManager::shareInstance().getUserByUserId(chat->targetId))
        chat->setTitle(contact->name);
    chat->unReadMessage = conversationModel->unreadMessageCount;
    if (auto* cell = qobject_cast<ChatListCell*>(
            controller->conversationListTableView()->cellForRowAtIndexPath(indexPath)))
        cell->labelBadge->hide();
    Application& app = Application::sharedApplication();
    // Never below 0, whatever the icon showed before.
    app.setIconBadgeNumber(qMax(0, app.iconBadgeNumber() - conversationModel->unreadMessageCount));
    if (NavigationController* navigation = navigationController())
        navigation->pushViewController(chat, true);
    else
        delete chat;
}
