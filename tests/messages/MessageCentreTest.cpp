#include "MessagesFixture.h"
#include "messages/ChatListCell.h"
#include "messages/ConversationViewController.h"
#include "messages/MessageViewController.h"
#include "messages/SystemMessageViewController.h"
#include "platform/Application.h"
#include "platform/NavigationController.h"
#include "platform/ScrollView.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "ui/BadgeLabel.h"
#include "ui/UIButtonBadge.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

namespace {

using namespace messages_test;

class MessageCentre : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        sharedApiServer().setEnvelope(kListPath, "000000", QJsonObject{{"messageList", QJsonArray()}});
        root = new ViewController;
        navigation = new NavigationController(root);
        app->window()->setRootViewController(navigation);
    }

    // As the home screen and the store tab set it: the button opens a new centre.
    void setTheButtonToOpenTheCentre() {
        QPointer<NavigationController> stack(navigation);
        glue().setBlock([stack](VLIMMessageManager&) {
            if (!stack)
                return;
            auto* centre = new MessageViewController;
            centre->setHidesBottomBarWhenPushed(true);
            stack->pushViewController(centre, true);
        });
    }
    MessageViewController* openCentre() {
        setTheButtonToOpenTheCentre();
        glue().messageButton()->click();
        auto* centre = qobject_cast<MessageViewController*>(navigation->topViewController());
        EXPECT_TRUE(centre && ui_test::waitFor([&] { return centre->isVisible(); }));
        return centre;
    }
    static TableView* listOf(ChatListViewController* page) { return page->conversationListTableView(); }
    static ChatListCell* row(ChatListViewController* page, int index) {
        return qobject_cast<ChatListCell*>(listOf(page)->cellForRowAtIndexPath({0, index}));
    }
    static bool dotShown() {
        return badge(glue().messageButton()) && !badge(glue().messageButton())->isHidden();
    }
    static void tapRow(ChatListViewController* page, int index) {
        TableView* table = listOf(page);
        const QPoint centre = table->rectForRow({0, index}).center() - QPoint(0, table->contentOffset().y());
        ui_test::click(table->viewport(), centre);
    }

    ViewController* root = nullptr;
    NavigationController* navigation = nullptr;
};

TEST_F(MessageCentre, TheStoresGreetingListsTheStoreWithItsBadgeAndShowsTheDot) {
    storeTheShopContact();
    ChatListViewController* page = connectCustomer("10000101");
    ASSERT_TRUE(page);
    MessageViewController* centre = openCentre();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->title(), "消息列表");
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(page->labelEmpty()->isVisible());
    EXPECT_EQ(page->labelEmpty()->text(), "暂无聊天消息");

    ASSERT_TRUE(chatServer().publish(kShop, "10000101", "欢迎光临桐泾花园便利店"));
    ASSERT_TRUE(ui_test::waitFor([&] { return listOf(page)->numberOfRows(0) == 1 && row(page, 0); }));
    EXPECT_FALSE(page->labelEmpty()->isVisible());
    ChatListCell* store = row(page, 0);
    EXPECT_EQ(store->labelName->text(), kShopName);
    EXPECT_EQ(store->labelContent->text(), "欢迎光临桐泾花园便利店");
    EXPECT_EQ(store->labelBadge->text(), "1");
    // Seen on the day it came, the row shows the time.
    const qint64 received = kit().getConversation(1, kShop)->receivedTime;
    ChatListCell::setClock([received] { return QDateTime::fromMSecsSinceEpoch(received); });
    listOf(page)->reloadData();
    ChatListCell::setClock(nullptr);
    ASSERT_TRUE(row(page, 0));
    EXPECT_EQ(row(page, 0)->labelTime->text(),
              QDateTime::fromSecsSinceEpoch(received / 1000).toString("HH:mm"));
    EXPECT_TRUE(ui_test::waitFor([] { return dotShown(); }));
    EXPECT_EQ(glue().unreadCount(), 1);
}

TEST_F(MessageCentre, OpeningAConversationClearsItsUnreadCountAndTheDot) {
    storeTheShopContact();
    ChatListViewController* page = connectCustomer("10000102");
    ASSERT_TRUE(page);
    for (const char* text : {"一", "二", "三"})
        ASSERT_TRUE(chatServer().publish(kShop, "10000102", text));
    ASSERT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 3; }));
    MessageViewController* centre = openCentre();
    ASSERT_TRUE(ui_test::waitFor([&] { return row(page, 0) && row(page, 0)->labelBadge->text() == "3"; }));
    ASSERT_TRUE(ui_test::waitFor([] { return dotShown(); }));
    app->setIconBadgeNumber(5);

    QPointer<ChatListCell> tapped = row(page, 0);
    TableView* table = listOf(page);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                      table->rectForRow({0, 0}).center() - QPoint(0, table->contentOffset().y()));
    ASSERT_TRUE(tapped);
    EXPECT_TRUE(tapped->labelBadge->isHidden());
    auto* chat = qobject_cast<ConversationViewController*>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), kShopName);
    EXPECT_EQ(chat->targetId, kShop);
    EXPECT_EQ(chat->conversationType, 1);
    EXPECT_EQ(chat->unReadMessage, 3);
    EXPECT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 0; }));
    EXPECT_TRUE(ui_test::waitFor([] { return !dotShown(); }));
    EXPECT_EQ(glue().unreadCount(), 0);
    EXPECT_TRUE(ui_test::waitFor([&] { return chat->conversationDataRepository().size() == 3; }));

    chat->backToViewController();
    ASSERT_TRUE(ui_test::waitFor([&] { return navigation->topViewController() == centre; }));
    EXPECT_TRUE(ui_test::waitFor([&] { return row(page, 0) && row(page, 0)->labelBadge->isHidden(); }));
}

// Writes down every number the app icon shows; the window title carries it.
class IconBadgeRecorder : public QObject {
public:
    explicit IconBadgeRecorder(Application& app) : m_app(app) { app.window()->installEventFilter(this); }
    QList<int> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange)
            shown << m_app.iconBadgeNumber();
        return QObject::eventFilter(watched, event);
    }

private:
    Application& m_app;
};

// Icon 5, a row with 3 unread: the icon shows 2 until the chat screen reports the kit's own total.
TEST_F(MessageCentre, OpeningAConversationTakesItsUnreadOffTheIconAndAnUnknownPartnerHasNoTitle) {
    ChatListViewController* page = connectCustomer("10000103");
    ASSERT_TRUE(page);
    for (const char* text : {"你好", "在吗", "有货吗"})
        ASSERT_TRUE(chatServer().publish("13", "10000103", text));
    ASSERT_TRUE(ui_test::waitFor([&] { return app->iconBadgeNumber() == 3; }));
    openCentre();
    ASSERT_TRUE(ui_test::waitFor([&] { return row(page, 0) != nullptr; }));
    // Two more came from elsewhere (new system messages count on the icon too).
    app->setIconBadgeNumber(5);
    IconBadgeRecorder icon(*app);
    tapRow(page, 0);
    auto* chat = qobject_cast<ConversationViewController*>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_TRUE(chat->title().isEmpty());
    ASSERT_FALSE(icon.shown.isEmpty());
    EXPECT_EQ(icon.shown.first(), 2);
    EXPECT_EQ(app->iconBadgeNumber(), 0) << "the kit has nothing unread left";
}

TEST_F(MessageCentre, SwipingAConversationAwayRemovesItsFriendRowAndReportsWhatIsStillUnread) {
    storeTheShopContact();
    IMDataBaseManager::shareInstance().insertUserToDB(std::make_shared<ChatUserInfo>("12", "三香花店", ""));
    ChatListViewController* page = connectCustomer("10000104");
    ASSERT_TRUE(page);
    ASSERT_TRUE(chatServer().publish(kShop, "10000104", "欢迎"));
    ASSERT_TRUE(chatServer().publish(kShop, "10000104", "新到鸡蛋"));
    ASSERT_TRUE(chatServer().publish("12", "10000104", "鲜花特价"));
    ASSERT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 3; }));
    openCentre();
    ASSERT_TRUE(
        ui_test::waitFor([&] { return listOf(page)->numberOfRows(0) == 2 && row(page, 0) && row(page, 1); }));
    const int shopRow = row(page, 0)->labelName->text() == kShopName ? 0 : 1;

    listOf(page)->showDeleteButton({0, shopRow}, false);
    listOf(page)->deleteButton()->click();
    ui_test::settle();
    EXPECT_EQ(listOf(page)->numberOfRows(0), 1);
    ASSERT_TRUE(row(page, 0));
    EXPECT_EQ(row(page, 0)->labelName->text(), "三香花店");
    EXPECT_EQ(IMDataBaseManager::shareInstance().getFriendsByUserId(kShop), nullptr);
    ASSERT_TRUE(IMDataBaseManager::shareInstance().getUserByUserId(kShop));
    // The other store's message is still unread, and the dot says so.
    EXPECT_EQ(glue().unreadCount(), 1);
    EXPECT_TRUE(ui_test::waitFor([] { return dotShown(); }));
    EXPECT_EQ(kit().getConversation(1, kShop), nullptr);
}

TEST_F(MessageCentre, SwitchingPagesMovesTheUnderlineAndScrollsOneScreenWidth) {
    MessageViewController* centre = openCentre();
    ASSERT_TRUE(centre);
    ASSERT_TRUE(sharedApiServer().waitForRequests(1, kListPath));
    EXPECT_TRUE(centre->systemMessageVC()->isViewLoaded());

    centre->systemVCButton()->click();
    EXPECT_EQ(centre->constraintBuleBottomLine(), Window::kWidth / 2);
    EXPECT_TRUE(ui_test::waitFor(
        [&] { return centre->contentScrollView()->contentOffset() == QPoint(Window::kWidth, 0); }));
    EXPECT_TRUE(centre->systemVCButton()->styleSheet().contains("#1a9ef2"));
    EXPECT_TRUE(centre->chatVCButton()->styleSheet().contains("#333333"));

    centre->chatVCButton()->click();
    EXPECT_EQ(centre->constraintBuleBottomLine(), 0);
    EXPECT_TRUE(
        ui_test::waitFor([&] { return centre->contentScrollView()->contentOffset() == QPoint(0, 0); }));
}

// The list page belongs to the glue: a centre that closes gives it back, and a reconnect while a
// centre shows it leaves it there until the centre closes.
TEST_F(MessageCentre, TheListPageOutlivesTheCentreAndAReconnectWhileItIsOpenDoesNotCrash) {
    QPointer<ChatListViewController> first = connectCustomer("10000105");
    ASSERT_TRUE(first);
    QPointer<MessageViewController> centre = openCentre();
    ASSERT_TRUE(centre);
    EXPECT_TRUE(first->isVisible());

    QPointer<ChatListViewController> second = connectCustomer("10000105");
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    ASSERT_TRUE(chatServer().publish(kShop, "10000105", "重连后的消息"));
    ASSERT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 1; }));
    ui_test::settle();
    ASSERT_TRUE(first) << "the shown page stays while its centre is open";
    EXPECT_TRUE(first->isVisible());

    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return !centre; }));
    EXPECT_TRUE(ui_test::waitFor([&] { return !first; })) << "the replaced page goes with its centre";
    ASSERT_TRUE(second);

    QPointer<MessageViewController> again = openCentre();
    ASSERT_TRUE(again);
    EXPECT_TRUE(second->isVisible());
    ASSERT_TRUE(ui_test::waitFor([&] { return listOf(second)->numberOfRows(0) == 1; }));
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return !again; }));
    ui_test::settle();
    ASSERT_TRUE(second) << "the glue's page outlives the centre that showed it";
    EXPECT_EQ(glue().chatListVC(), second.data());
}

} // namespace
