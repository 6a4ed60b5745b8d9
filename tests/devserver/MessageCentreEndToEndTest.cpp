// The message centre against the real back-end, its chat service and the staff's console: after a
// login and a community choice, the store's greeting reaches the centre with the store's name and
// logo, and the customer and the staff write to each other.
#include "app/VLNavigationController.h"
#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "core/Global.h"
#include "core/UserLoginViewController.h"
#include "messages/ChatListCell.h"
#include "messages/ChatListViewController.h"
#include "messages/ConversationViewController.h"
#include "messages/MessageViewController.h"
#include "platform/Application.h"
#include "platform/ImagePicker.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatImageMessageCell.h"
#include "platform/chat/ChatPluginBoardView.h"
#include "platform/chat/ChatPortraitView.h"
#include "platform/chat/ChatSessionInputBarControl.h"
#include "platform/chat/ChatTextMessageCell.h"
#include "shopping/CHooseCityViewController.h"
#include "support/BackendLogin.h"
#include "support/BackendServer.h"
#include "support/ChatWithStaff.h"
#include "support/UiTest.h"
#include "ui/BadgeLabel.h"
#include "ui/UIButtonBadge.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kStore = QStringLiteral("11");
const QString kStoreName = QStringLiteral("桐泾花园便利店");

TableView* list(QWidget* screen, const QString& name) {
    return ui_test::find<TableView>(screen, name);
}

void tap(TableView* table, int row) {
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return table->numberOfRows(0) > row; }, 10000));
    table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
    const QPoint centre = table->rectForRow({0, row}).center() - QPoint(0, table->contentOffset().y());
    ui_test::click(table->viewport(), centre);
}

// The row that shows the name: regions come in the back-end's order, which is no business of
// this test.
void tapNamed(TableView* table, const QString& name) {
    ASSERT_NE(table, nullptr);
    int found = -1;
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            for (int row = 0; row < table->numberOfRows(0) && found < 0; ++row) {
                table->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
                if (TableViewCell* cell = table->cellForRowAtIndexPath({0, row})) {
                    for (const QLabel* label : cell->findChildren<QLabel*>())
                        found = label->text() == name ? row : found;
                }
            }
            return found >= 0;
        },
        10000))
        << name.toStdString();
    tap(table, found);
}

class MessageCentreEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(BackendServer::shared().isRunning());
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        home = new ViewController;
        stack = new NavigationController(home);
        app->window()->setRootViewController(stack);
        app->window()->makeKeyAndVisible();
        glue().setCurrentUserProvider([] { return Global::sharedInstance().user; });
    }
    void TearDown() override {
        ImagePicker::setChooser(nullptr);
        staff.reset();
        glue().setBlock(nullptr);
        ChatClient::sharedClient().disconnect();
        ui_test::settle();
        app.reset();
        Global::resetSharedInstance();
    }

    static VLIMMessageManager& glue() { return VLIMMessageManager::shareInstance(); }

    void logIn(const QString& phone) { presentLoginAndLogIn(home, phone); }

    // The community choice, as the customer makes it.
    void choose(const QString& city, const QString& county, const QString& community) {
        auto* cities = new CHooseCityViewController;
        auto* choice = new NavigationController(cities);
        home->presentViewController(choice, false);
        tapNamed(list(cities, "ProvinceList"), QStringLiteral("江苏省"));
        tapNamed(list(cities, "CityList"), city);
        ASSERT_TRUE(ui_test::waitFor([&] { return choice->viewControllers().size() == 2; }));
        ViewController* communities = choice->topViewController();
        tapNamed(list(communities, "districtList"), county);
        tapNamed(list(communities, "communityList"), community);
    }

    bool startStaff() {
        DevServer& server = BackendServer::shared().server();
        return staff->start(quint16(server.chatPort()), kStore,
                            server.dataPath(QStringLiteral("chat-staff-tokens")));
    }

    std::unique_ptr<Application> app;
    ViewController* home = nullptr;
    NavigationController* stack = nullptr;
    QTemporaryDir dir;
    std::unique_ptr<StaffConsole> staff = std::make_unique<StaffConsole>();
};

TEST_F(MessageCentreEndToEnd, TheStoresGreetingOpensAChatWithTheStaff) {
    // A customer of this test alone: the store greets each customer once per community.
    // An earlier test's connect may have left a page: this login's connect makes a new one.
    const QPointer<QWidget> before = glue().chatListVC();
    logIn(QStringLiteral("13900000026"));
    ASSERT_TRUE(ui_test::waitFor(
        [&] {
            auto* made = qobject_cast<ChatListViewController*>(glue().chatListVC());
            return made && made != before;
        },
        10000));
    const QString customer = glue().userId();
    ASSERT_FALSE(customer.isEmpty());

    choose(QStringLiteral("无锡市"), QStringLiteral("锡山区"), QStringLiteral("桐泾花园"));

    ASSERT_TRUE(ui_test::waitFor([] { return ChatClient::sharedClient().totalUnreadCount() == 1; }, 10000));
    // The button goes with the screen whose bar holds it; the glue makes the next in the same state.
    const auto dotShown = [] {
        QPushButton* button = glue().messageButton();
        return badge(button) && !badge(button)->isHidden();
    };
    EXPECT_TRUE(ui_test::waitFor(dotShown));
    ChatUserInfoPtr store;
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return bool(store = IMDataBaseManager::shareInstance().getUserByUserId(kStore)); }));
    EXPECT_EQ(store->name, kStoreName);
    EXPECT_EQ(store->portraitUri, BackendServer::shared().server().imgPrefix() + "shop/11.png");

    // The button as the home screen sets it.
    glue().setBlock([this](VLIMMessageManager&) {
        auto* centre = new MessageViewController;
        centre->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(centre, false);
    });
    home->dismissViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return !home->presentedViewController(); }));
    glue().messageButton()->click();
    QPointer<MessageViewController> centre = qobject_cast<MessageViewController*>(stack->topViewController());
    ASSERT_TRUE(centre);
    QPointer<ChatListViewController> page = qobject_cast<ChatListViewController*>(glue().chatListVC());
    ASSERT_TRUE(page);
    TableView* table = page->conversationListTableView();
    ASSERT_TRUE(ui_test::waitFor([&] {
        return table->numberOfRows(0) == 1 && table->cellForRowAtIndexPath({0, 0});
    }));
    auto* row = qobject_cast<ChatListCell*>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->labelName->text(), kStoreName);
    EXPECT_TRUE(row->labelContent->text().contains(kStoreName));
    EXPECT_EQ(row->labelBadge->text(), "1");
    // The logo comes from the back-end's image host in place of the default portrait.
    EXPECT_TRUE(ui_test::waitFor(
        [&] {
            return row->imageViewAvatar->pixmap().toImage() !=
                   imageNamed("chat_moren_yonghu", QSize(40, 40)).toImage();
        },
        10000));

    // Opening the conversation reads it: the count and the dot go.
    tap(table, 0);
    QPointer<ConversationViewController> chat =
        qobject_cast<ConversationViewController*>(stack->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->title(), kStoreName);
    EXPECT_EQ(ChatClient::sharedClient().totalUnreadCount(), 0);
    EXPECT_TRUE(ui_test::waitFor([&] { return !dotShown(); }));
    TableView* messages = chat->conversationMessageCollectionView();
    const auto rows = [&] { return messages->numberOfRows(0); };
    const auto cell = [&](int at) {
        messages->scrollToRow({0, at}, TableView::ScrollPosition::None, false);
        return messages->cellForRowAtIndexPath({0, at});
    };
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1; }));
    auto* greeting = qobject_cast<ChatTextMessageCell*>(cell(0));
    ASSERT_TRUE(greeting);
    EXPECT_TRUE(greeting->textLabel()->text().contains(kStoreName));

    // Text both ways with the staff's console.
    ASSERT_TRUE(startStaff()) << staff->output().toStdString();
    QPlainTextEdit* input = chat->chatSessionInputBarControl()->inputTextView();
    input->setFocus();
    // Key clicks carry Latin-1 only; the words are put in as an input method would.
    input->insertPlainText(QStringLiteral("有酱油吗？"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(staff->said(QStringLiteral("] %1").arg(customer))) << staff->output().toStdString();
    EXPECT_TRUE(staff->said("有酱油吗？")) << staff->output().toStdString();
    staff->type(QStringLiteral("@%1 有的，欢迎来店").arg(customer));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));
    auto* answer = qobject_cast<ChatTextMessageCell*>(cell(2));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->textLabel()->text(), "有的，欢迎来店");
    EXPECT_EQ(ChatClient::sharedClient().totalUnreadCount(), 0) << "an open chat reads what arrives";

    // A picture both ways.
    const QString file = dir.filePath("picture.png");
    ASSERT_TRUE(savePicture(file));
    sendFromAlbum(chat, file);
    EXPECT_TRUE(staff->said("[image 300x150]")) << staff->output().toStdString();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 4; }));
    EXPECT_TRUE(qobject_cast<ChatImageMessageCell*>(cell(3)));
    staff->type(QStringLiteral("/image %1 %2").arg(customer, file));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 5; }));
    EXPECT_TRUE(qobject_cast<ChatImageMessageCell*>(cell(4)));

    // Back in the centre, the row shows the staff's picture, read.
    chat->backToViewController();
    ASSERT_TRUE(ui_test::waitFor([&] { return !chat && stack->topViewController() == centre; }));
    ASSERT_TRUE(ui_test::waitFor([&] {
        auto* shown = qobject_cast<ChatListCell*>(table->cellForRowAtIndexPath({0, 0}));
        return shown && shown->labelContent->text() ==
                            QStringLiteral("来自\"%1\"的图片消息，点击查看").arg(kStoreName);
    }));
    EXPECT_TRUE(qobject_cast<ChatListCell*>(table->cellForRowAtIndexPath({0, 0}))->labelBadge->isHidden());

    // A reconnect while the centre is open makes a new page; the centre keeps the one it shows
    // until it closes, and what arrives meanwhile reaches the new page and the dot.
    glue().connectWithNewToken();
    ASSERT_TRUE(ui_test::waitFor([&] { return glue().chatListVC() && glue().chatListVC() != page; }, 10000));
    EXPECT_TRUE(page);
    EXPECT_TRUE(page->isVisible());
    staff->type(QStringLiteral("@%1 明天还有货").arg(customer));
    ASSERT_TRUE(ui_test::waitFor([] { return ChatClient::sharedClient().totalUnreadCount() == 1; }, 10000));
    EXPECT_TRUE(ui_test::waitFor(dotShown));
    stack->popViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return !centre && !page; }));

    // The next centre shows the new page with the unread answer.
    glue().messageButton()->click();
    centre = qobject_cast<MessageViewController*>(stack->topViewController());
    ASSERT_TRUE(centre);
    auto* fresh = qobject_cast<ChatListViewController*>(glue().chatListVC());
    ASSERT_TRUE(fresh && fresh->isVisible());
    ASSERT_TRUE(ui_test::waitFor([&] {
        auto* shown =
            qobject_cast<ChatListCell*>(fresh->conversationListTableView()->cellForRowAtIndexPath({0, 0}));
        return shown && shown->labelContent->text() == "明天还有货" && shown->labelBadge->text() == "1";
    }));
}

} // namespace
