/*
 * Drives the system message page against the shared API server, which gives scripted replies. Each
 * test sets what the list and delete paths answer, opens the page with a read marker, and checks
 * rows, cells, footer, the empty and error views and the HUD text. SystemMessages builds a new
 * Application and resets Global for each test, and holds the page in a QPointer. HeldReplies keeps
 * answers back and releases them in a chosen order, so a refresh, a further page and a delete can
 * be made to cross. Parameterised suites run the same fixture over page sizes, kinds of failure
 * and ways the customer left.
 */
#include "messages/SystemMessageViewController.h"

#include "MessagesFixture.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "messages/SystemMessageCell.h"
#include "messages/VLMessage.h"
#include "models/VLUser.h"
#include "platform/Application.h"
#include "platform/Images.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "support/HeldReplies.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The delete's body carries the message id alone, as the last-row test checks with id 42.
const std::string kDeletePath = "/message/delMessage.json";

// The messages of the ids, in the order given.
QJsonObject pageOf(const QList<int>& ids) {
    QJsonArray list;
    // The content carries the id so a row can be matched to its message; type is 1 + id % 3, so
    // ids 30, 29 and 28 get types 1, 3 and 2.
    for (int id : ids)
        list.append(QJsonObject{{"id", id},
                                {"content", QStringLiteral("消息 %1").arg(id)},
                                {"type", 1 + id % 3},
                                {"sendTimeStr", "2026-12-01 10:00"}});
    // Only the data part of a reply; setEnvelope is given the code separately.
    return {{"messageList", list}};
}

// Messages newest first, with ids from `newest` down.
QJsonObject page(int count, int newest) {
    QList<int> ids;
    // page(3, 30) gives ids 30, 29, 28; a count of 0 gives an empty messageList.
    for (int i = 0; i < count; ++i)
        ids << newest - i;
    return pageOf(ids);
}

class SystemMessages : public testing::Test {
protected:
    void SetUp() override {
        // Reaching the chat host first sets its environment and brings up the shared API server
        // before the Application exists.
        messages_test::chatServer();
        // Request counts start from zero here, so loaded(n) and waitForRequests count only this
        // test's asks.
        server().clearRequests();
        // Fresh global state, so a user or new message count from an earlier test does not carry
        // over.
        Global::resetSharedInstance();
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
    }
    void TearDown() override {
        VLProgressHUD::hide();
        // If something else already destroyed the page, the QPointer is null and this delete does
        // nothing.
        delete screen;
        app.reset();
    }
    static TestServer& server() { return sharedApiServer(); }

    // The page as the message centre makes it: the marker set before the view loads.
    void open(qint64 lastMessageId = 0) {
        screen = new SystemMessageViewController;
        // The marker must be in place before the view is shown, since the cells compare each id
        // with it.
        screen->setLastMessageId(lastMessageId);
        app->window()->setRootViewController(screen);
        screen->setGeometry(0, 0, Window::kWidth, Window::kHeight - 108);
        screen->view()->show();
    }
    // Waits for count asks in total since clearRequests, not for count new ones; a second load is
    // loaded(2).
    bool loaded(int count = 1) { return server().waitForRequests(size_t(count), messages_test::kListPath); }
    int rows() const { return screen->tableView->numberOfRows(0); }
    bool footerShown() const { return !screen->tableView->refreshFooter()->isHidden(); }
    SystemMessageCell* cell(int row) const {
        screen->tableView->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
        return qobject_cast<SystemMessageCell*>(screen->tableView->cellForRowAtIndexPath({0, row}));
    }
    static QString hudText() { return VLProgressHUD::sharedHUD()->labelText(); }
    // Reads the page's model rather than its cells, so the order of rows off screen is checked as
    // well.
    QList<qint64> ids() const {
        QList<qint64> shown;
        for (const auto& message : *screen->messageList)
            shown << message->messageId;
        return shown;
    }
    // countDown(520, 20) gives 520 down to 501.
    static QList<qint64> countDown(qint64 from, int count) {
        QList<qint64> down;
        for (int i = 0; i < count; ++i)
            down << from - i;
        return down;
    }
    RefreshHeader* header() const { return screen->tableView->refreshHeader(); }
    RefreshFooter* footer() const { return screen->tableView->refreshFooter(); }
    // Shows the row's delete button as a swipe would, checks its label and clicks it. A failed
    // ASSERT here returns from this helper only, and the test goes on.
    void swipeDelete(int row) {
        screen->tableView->showDeleteButton({0, row}, false);
        ASSERT_TRUE(screen->tableView->deleteButton());
        EXPECT_EQ(screen->tableView->deleteButton()->text(), "删除");
        screen->tableView->deleteButton()->click();
    }

    std::unique_ptr<Application> app;
    QPointer<SystemMessageViewController> screen;
};

// firstPage and nextPage are the sizes of the first and second replies; the two flags say whether
// the footer shows after each of them.
struct PagingCase {
    const char* name;
    int firstPage;
    int nextPage;
    bool footerAfterFirst;
    bool footerAfterNext;
};

class Paging : public SystemMessages, public testing::WithParamInterface<PagingCase> {};

// A first reply of 20 fills the pageSize of 20, so the footer stays and a further page is asked
// for. That ask sends the last shown id: 500 down to 481 gives 481, which is 500 - 20 + 1, with
// pageSize 10. A reply of 3 still leaves the footer, while an empty one hides it and sets the HUD
// text.
TEST_P(Paging, AsksForTwentyThenTenAfterTheLastIdAndHidesTheFooterAtTheEnd) {
    const PagingCase& c = GetParam();
    server().setEnvelope(messages_test::kListPath, "000000", page(c.firstPage, 500));
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == c.firstPage; }));
    EXPECT_EQ(server().requestsTo(messages_test::kListPath).front().json(),
              (QJsonObject{{"id", 0}, {"pageSize", 20}}));
    EXPECT_EQ(footerShown(), c.footerAfterFirst);
    // 19 is short of the 20 asked for, so the footer hides and no further page is asked for.
    if (!c.footerAfterFirst)
        return;

    // The second page carries on below the first: after 500 to 481 it starts at 480.
    server().setEnvelope(messages_test::kListPath, "000000", page(c.nextPage, 500 - c.firstPage));
    // As scrolling the footer into view does.
    screen->tableView->refreshFooter()->beginRefreshing();
    ASSERT_TRUE(loaded(2));
    ASSERT_TRUE(ui_test::waitFor([&] { return !screen->tableView->refreshFooter()->isRefreshing(); }));
    EXPECT_EQ(server().requestsTo(messages_test::kListPath).back().json(),
              (QJsonObject{{"id", 500 - c.firstPage + 1}, {"pageSize", 10}}));
    EXPECT_EQ(rows(), c.firstPage + c.nextPage);
    EXPECT_EQ(footerShown(), c.footerAfterNext);
    if (c.nextPage == 0)
        EXPECT_EQ(hudText(), "没有更多数据了");
}

// Each case is named by its name field, so it can be told apart in gtest output.
INSTANTIATE_TEST_SUITE_P(Pages, Paging,
                         testing::Values(PagingCase{"fullPageThenThree", 20, 3, true, true},
                                         PagingCase{"fullPageThenNone", 20, 0, true, false},
                                         PagingCase{"shortFirstPage", 19, 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The marker is 105. Messages 107 and 106 are newer than it and get the icon names ending in
// _weidu, while 105 gets the plain one. Types 1, 2 and 3 pick the three titles in row order. Once
// the list is shown, the stored marker moves to 107 and newMessageCount drops to 0.
TEST_F(SystemMessages, MarksMessagesNewerThanTheMarkerAndMovesTheMarkerToTheNewest) {
    auto& defaults = UserDefaults::standardUserDefaults();
    Global::sharedInstance().newMessageCount = 2;
    QJsonArray list;
    for (int id : {107, 106, 105})
        list.append(QJsonObject{{"id", id},
                                {"content", "到货了"},
                                {"type", id == 107   ? 1
                                         : id == 106 ? 2
                                                     : 3},
                                {"sendTimeStr", "2026-12-0" + QString::number(id - 100)}});
    server().setEnvelope(messages_test::kListPath, "000000", QJsonObject{{"messageList", list}});
    open(105);
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));

    const struct {
        const char* title;
        const char* icon;
    } expected[] = {
        {"订单消息", "news_order_weidu"}, {"活动消息", "news_activity_weidu"}, {"系统消息", "news_xitong"}};
    for (int row = 0; row < 3; ++row) {
        SystemMessageCell* shown = cell(row);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->titleLabel->text(), expected[row].title);
        EXPECT_EQ(shown->iconName(), expected[row].icon);
        EXPECT_EQ(shown->iconImageView->pixmap().toImage(),
                  imageNamed(expected[row].icon, shown->iconImageView->size()).toImage());
        EXPECT_EQ(shown->contentLabel->text(), "到货了");
    }
    EXPECT_EQ(cell(0)->dateLabel->text(), "2026-12-07");
    EXPECT_EQ(defaults.integerForKey(kUDKeyLastMessageID), 107);
    EXPECT_EQ(Global::sharedInstance().newMessageCount, 0);

    // The marks stay while the page lives, though the marker moved.
    screen->tableView->reloadData();
    EXPECT_EQ(cell(1)->iconName(), "news_activity_weidu");
}

// The reply to the delete is held back 300 ms, yet the row goes and the empty view shows as soon
// as the button is clicked; the request reaches the server only afterwards.
TEST_F(SystemMessages, DeletingTheLastRowShowsTheEmptyViewBeforeTheServerAnswers) {
    server().setEnvelope(messages_test::kListPath, "000000", page(1, 42));
    TestServer::Reply slow;
    slow.body = R"({"code":"000000","datas":{}})";
    slow.delayMs = 300;
    server().setReply(kDeletePath, slow);
    open();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1; }));

    swipeDelete(0);
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(screen->notMessageView->isVisible());
    EXPECT_FALSE(screen->networkErrorView->isVisible());
    // The request is not yet recorded when the click returns.
    EXPECT_TRUE(server().requestsTo(kDeletePath).empty());
    ASSERT_TRUE(server().waitForRequests(1, kDeletePath));
    EXPECT_EQ(server().requestsTo(kDeletePath).front().json(), (QJsonObject{{"id", 42}}));
}

// A reply the page does not take as done: a refusal, or a server error.
struct Failure {
    const char* name;
    int status;
    const char* code;

    TestServer::Reply reply() const {
        TestServer::Reply failed;
        failed.status = status;
        failed.body = std::string(R"({"code":")") + code + R"(","datas":{}})";
        return failed;
    }
};

// The same two failures drive both FailedDelete and FailedLoadMore.
const auto kFailures =
    testing::Values(Failure{"refused", 200, "000001"}, Failure{"serverError", 500, "000000"});

class FailedDelete : public SystemMessages, public testing::WithParamInterface<Failure> {};

// The row is gone at once, and comes back where it was when the server did not delete it.
TEST_P(FailedDelete, PutsTheMessageBackWhereItWasAndSaysSo) {
    server().setEnvelope(messages_test::kListPath, "000000", page(3, 30));
    server().setReply(kDeletePath, GetParam().reply());
    open();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));

    swipeDelete(1);
    EXPECT_EQ(rows(), 2);
    ASSERT_TRUE(server().waitForRequests(1, kDeletePath));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));
    EXPECT_EQ(cell(1)->contentLabel->text(), "消息 29");
    EXPECT_EQ(hudText(), "删除失败");
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedDelete, kFailures,
                         [](const auto& info) { return std::string(info.param.name); });

// A failed first load shows the network error view, not the empty one. A later good load shows 2
// rows, and a failed refresh after that leaves them in place. loaded(3) counts all three asks.
TEST_F(SystemMessages, AFailedFirstLoadShowsTheNetworkErrorAndAFailedRefreshKeepsTheRows) {
    TestServer::Reply broken;
    broken.status = 500;
    server().setReply(messages_test::kListPath, broken);
    open();
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(ui_test::waitFor([&] { return screen->networkErrorView->isVisible(); }));
    EXPECT_FALSE(screen->notMessageView->isVisible());
    EXPECT_EQ(hudText(), "刷新失败");

    server().setEnvelope(messages_test::kListPath, "000000", page(2, 9));
    screen->loadNewData();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2; }));
    server().setReply(messages_test::kListPath, broken);
    screen->loadNewData();
    ASSERT_TRUE(loaded(3));
    ui_test::settle();
    // The HUD text is waited for, since it may be set after the list reply has been handled.
    EXPECT_TRUE(ui_test::waitFor([&] { return hudText() == "刷新失败"; }));
    EXPECT_EQ(rows(), 2);
}

// An empty messageList shows the no-messages view and no footer.
TEST_F(SystemMessages, AnEmptyListShowsTheNoMessagesView) {
    server().setEnvelope(messages_test::kListPath, "000000", page(0, 0));
    open();
    ASSERT_TRUE(ui_test::waitFor([&] { return screen->notMessageView->isVisible(); }));
    EXPECT_FALSE(screen->networkErrorView->isVisible());
    EXPECT_FALSE(footerShown());
}

class FailedLoadMore : public SystemMessages, public testing::WithParamInterface<Failure> {};

TEST_P(FailedLoadMore, SaysSoAndKeepsTheRowsAndTheFooter) {
    server().setEnvelope(messages_test::kListPath, "000000", page(20, 500));
    open();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 20; }));
    // Hidden so that the HUD text checked below comes from the failed further page.
    VLProgressHUD::hide();
    server().setReply(messages_test::kListPath, GetParam().reply());

    footer()->beginRefreshing();
    ASSERT_TRUE(loaded(2));
    ASSERT_TRUE(ui_test::waitFor([&] { return !footer()->isRefreshing(); }));
    EXPECT_EQ(hudText(), "加载失败");
    EXPECT_EQ(rows(), 20);
    EXPECT_TRUE(footerShown());
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedLoadMore, kFailures,
                         [](const auto& info) { return std::string(info.param.name); });

// Asked after message 481, answered after a refresh put messages 520 to 501 in place: appended,
// it would hide messages 500 to 481 for good, since paging goes on after its last message.
TEST_F(SystemMessages, AFurtherPageAnsweredAfterARefreshIsDropped) {
    server().setEnvelope(messages_test::kListPath, "000000", page(20, 500));
    open();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 20; }));
    // From here every ask for the list is held; answer(i) releases the i-th held ask with the
    // given reply.
    HeldReplies list(server(), messages_test::kListPath);
    footer()->beginRefreshing();
    ASSERT_TRUE(list.waitForHeld(1));
    header()->beginRefreshing();
    ASSERT_TRUE(list.waitForHeld(2));
    // The refresh, asked second, is answered first, with 520 down to 501.
    list.answer(1, "000000", page(20, 520));
    ASSERT_TRUE(ui_test::waitFor([&] { return !header()->isRefreshing(); }));

    // The further page, asked after 481, comes back late with 480 to 471 and is dropped.
    list.answer(0, "000000", page(10, 480));
    ASSERT_TRUE(ui_test::waitFor([&] { return !footer()->isRefreshing(); }));
    ui_test::settle();
    EXPECT_EQ(ids(), countDown(520, 20));
    EXPECT_TRUE(footerShown());

    // The next further page goes on after 501, the last message the refresh showed.
    footer()->beginRefreshing();
    ASSERT_TRUE(list.waitForHeld(3));
    EXPECT_EQ(server().requestsTo(messages_test::kListPath).back().json(),
              (QJsonObject{{"id", 501}, {"pageSize", 10}}));
}

// A pull asked before the swipe and answered after it: the deleted message stays off the screen.
TEST_F(SystemMessages, ARefreshAskedBeforeASwipeDoesNotBringTheMessageBack) {
    server().setEnvelope(messages_test::kListPath, "000000", page(3, 30));
    server().setEnvelope(kDeletePath, "000000");
    open();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));
    // The pull is held while message 29 is deleted. Its answer still lists 29, and the page leaves
    // 29 out and asks again, which is the second hold.
    HeldReplies list(server(), messages_test::kListPath);
    header()->beginRefreshing();
    ASSERT_TRUE(list.waitForHeld(1));
    swipeDelete(1);
    ASSERT_TRUE(server().waitForRequests(1, kDeletePath));
    ui_test::settle();

    list.answer(0, "000000", page(3, 30));
    ASSERT_TRUE(list.waitForHeld(2));
    ui_test::settle();
    EXPECT_EQ(ids(), (QList<qint64>{30, 28}));
    // Asked again once more where the delete's own answer came after the second ask.
    list.answer(1, "000000", pageOf({30, 28}));
    list.answer(2, "000000", pageOf({30, 28}));
    ASSERT_TRUE(ui_test::waitFor([&] { return !header()->isRefreshing(); }));
    EXPECT_EQ(ids(), (QList<qint64>{30, 28}));
}

// The delete's answer decides whether the message is gone, whatever a refresh answered between
// the swipe and that answer showed.
TEST_F(SystemMessages, TheDeletesAnswerDecidesOverARefreshThatCameMeanwhile) {
    struct Case {
        const char* name;
        const char* code;
        QList<qint64> after;
        const char* hud;
    };
    const Case cases[] = {{"deleted", "000000", {30, 28}, ""},
                          {"refused", "000001", {30, 29, 28}, "删除失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().setEnvelope(messages_test::kListPath, "000000", page(3, 30));
        open();
        ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));
        VLProgressHUD::hide();
        HeldReplies deletes(server(), kDeletePath);
        swipeDelete(1);
        ASSERT_TRUE(deletes.waitForHeld(1));
        // The server answers the list before it has deleted.
        screen->loadNewData();
        ASSERT_TRUE(server().waitForRequests(2, messages_test::kListPath));
        ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));

        deletes.answer(0, c.code);
        ASSERT_TRUE(ui_test::waitFor([&] { return !shared_api::SettleAtTestEnd::inFlight(); }));
        ui_test::settle();
        EXPECT_EQ(ids(), c.after);
        EXPECT_EQ(ui_test::hudText(), c.hud);
        server().clearRequests();
    }
}

// How the customer who opened the page left before its list came.
enum class CustomerLeft { LoggedOut, AnotherLoggedIn };

// Gives the parameter's name to PrintTo and to the generated test names.
std::string nameOf(CustomerLeft left) {
    return left == CustomerLeft::LoggedOut ? "LoggedOut" : "AnotherLoggedIn";
}

// gtest calls this to print the parameter in failure messages.
void PrintTo(CustomerLeft left, std::ostream* os) {
    *os << nameOf(left);
}

class ListAfterTheCustomerLeft : public SystemMessages, public testing::WithParamInterface<CustomerLeft> {};

// The list is the opener's: it lands on no one else's screen, and the read mark it would have moved
// is the next customer's, whose messages must still count as new.
TEST_P(ListAfterTheCustomerLeft, NeitherShowsTheMessagesNorMovesTheReadMark) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
    defaults.setInteger(kUDKeyLastMessageID, 0);
    Global::sharedInstance().user = std::make_shared<VLUser>();
    HeldReplies list(server(), messages_test::kListPath);
    open();
    ASSERT_TRUE(list.waitForHeld(1));

    ASSERT_TRUE(Global::endSession(Global::SessionEnd::EndedByServer));
    if (GetParam() == CustomerLeft::AnotherLoggedIn) {
        defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
        Global::sharedInstance().user = std::make_shared<VLUser>();
    }
    list.answer(0, "000000", page(3, 107));
    ASSERT_TRUE(ui_test::waitFor([&] { return !header()->isRefreshing(); }));
    ui_test::settle();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(defaults.integerForKey(kUDKeyLastMessageID), 0);
}

INSTANTIATE_TEST_SUITE_P(Sessions, ListAfterTheCustomerLeft,
                         testing::Values(CustomerLeft::LoggedOut, CustomerLeft::AnotherLoggedIn),
                         [](const testing::TestParamInfo<CustomerLeft>& info) { return nameOf(info.param); });

} // namespace
