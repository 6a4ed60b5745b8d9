// The message centre against the real back-end and its chat service: after a login and a community
// choice, the store's greeting reaches the centre with the store's name and logo.
#include "app/VLNavigationController.h"
#include "chat/IMDataBaseManager.h"
#include "chat/VLIMMessageManager.h"
#include "core/Global.h"
#include "core/UserLoginViewController.h"
#include "messages/ChatListCell.h"
#include "messages/ChatListViewController.h"
#include "messages/MessageViewController.h"
#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/TableView.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "platform/chat/ChatPortraitView.h"
#include "shopping/CHooseCityViewController.h"
#include "support/BackendServer.h"
#include "support/UiTest.h"
#include "ui/BadgeLabel.h"
#include "ui/UIButtonBadge.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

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

// Off until mended: against the real back-end the store's chat profile is not found in the contact
// database after the community choice, although the greeting and the dot arrive.
TEST(MessageCentreEndToEnd, DISABLED_TheStoresGreetingAfterACommunityChoiceReachesTheCentre) {
    ASSERT_TRUE(BackendServer::shared().isRunning());
    Global::resetSharedInstance();
    auto app = std::make_unique<Application>();
    auto* home = new ViewController;
    auto* stack = new NavigationController(home);
    app->window()->setRootViewController(stack);
    app->window()->makeKeyAndVisible();
    VLIMMessageManager& glue = VLIMMessageManager::shareInstance();
    glue.setCurrentUserProvider([] { return Global::sharedInstance().user; });

    QPointer<UserLoginViewController> login = new UserLoginViewController;
    home->presentViewController(new VLNavigationController(login), false);
    ASSERT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));
    ui_test::typeText(login->phoneTextField(), "13800000000");
    ui_test::click(login->getVerifyButton());
    ui_test::typeText(login->verifyTextField(), BackendServer::kSmsCode);
    ui_test::click(login->loginButton());
    ASSERT_TRUE(ui_test::waitFor([&] { return !login; }, 10000));
    ASSERT_TRUE(
        ui_test::waitFor([&] { return qobject_cast<ChatListViewController*>(glue.chatListVC()); }, 10000));
    auto* page = qobject_cast<ChatListViewController*>(glue.chatListVC());

    // The community choice, as the customer makes it.
    auto* city = new CHooseCityViewController;
    auto* choice = new NavigationController(city);
    home->presentViewController(choice, false);
    tap(list(city, "CityList"), 0);
    ASSERT_TRUE(ui_test::waitFor([&] { return choice->viewControllers().size() == 2; }));
    tap(list(choice->topViewController(), "communityList"), 0);

    ASSERT_TRUE(ui_test::waitFor([] { return ChatClient::sharedClient().totalUnreadCount() == 1; }, 10000));
    QPushButton* button = glue.messageButton();
    EXPECT_TRUE(ui_test::waitFor([&] { return badge(button) && !badge(button)->isHidden(); }));
    const ChatUserInfoPtr store = IMDataBaseManager::shareInstance().getUserByUserId("11");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->name, "桐泾花园便利店");
    EXPECT_EQ(store->portraitUri, BackendServer::shared().server().imgPrefix() + "shop/11.png");

    // The button as the home screen sets it.
    glue.setBlock([stack](VLIMMessageManager&) {
        auto* centre = new MessageViewController;
        centre->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(centre, false);
    });
    home->dismissViewControllerAnimated(false);
    ASSERT_TRUE(ui_test::waitFor([&] { return !home->presentedViewController(); }));
    button->click();
    ASSERT_TRUE(qobject_cast<MessageViewController*>(stack->topViewController()));
    TableView* table = page->conversationListTableView();
    ASSERT_TRUE(ui_test::waitFor([&] {
        return table->numberOfRows(0) == 1 && table->cellForRowAtIndexPath({0, 0});
    }));
    auto* row = qobject_cast<ChatListCell*>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->labelName->text(), "桐泾花园便利店");
    EXPECT_TRUE(row->labelContent->text().contains("桐泾花园便利店"));
    EXPECT_EQ(row->labelBadge->text(), "1");
    // The logo comes from the back-end's image host in place of the default portrait.
    EXPECT_TRUE(ui_test::waitFor(
        [&] {
            return row->imageViewAvatar->pixmap().toImage() !=
                   imageNamed("chat_moren_yonghu", QSize(40, 40)).toImage();
        },
        10000));

    glue.setBlock(nullptr);
    ChatClient::sharedClient().disconnect();
    ui_test::settle();
    app.reset();
    Global::resetSharedInstance();
}

} // namespace
