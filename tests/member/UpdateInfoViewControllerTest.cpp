/*
 * Tests UpdateInfoViewController, the profile page, inside a tab bar whose second tab holds the
 * navigation stack the page is pushed onto. SetUp installs one logged-in user as Global's user, in
 * the user cache and as the chat client's current profile, so each test can check that a change
 * reaches all three or none of them. Sex, name and avatar changes go to their endpoints and are
 * kept only when the server agrees; ProfileOnARefusingDisk makes the archive write fail and checks
 * that nothing changes. The logout tests check that the local session ends even with the server
 * down, that the session cookie is not reused, and that a late logout reply leaves the next login
 * alone.
 */
#include "member/UpdateInfoViewController.h"

#include "app/VLNavigationController.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "core/UserLoginViewController.h"
#include "member/AvatarCell.h"
#include "member/ChooseSexView.h"
#include "member/MemberCenterCell.h"
#include "member/UsernameViewController.h"
#include "platform/Application.h"
#include "platform/ImagePicker.h"
#include "platform/NavigationBar.h"
#include "platform/NavigationController.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"
#include "platform/chat/ChatClient.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/HeldReplies.h"
#include "support/SharedApiServer.h"
#include "support/UiTest.h"
#include "ui/ParagraphLabel.h"
#include "ui/VLActionSheet.h"
#include "ui/VLAlertView.h"
#include "ui/VLProgressHUD.h"

#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Endpoint paths the page posts to; tests use them to set replies and to read the requests sent.
const char* kName = "/customer/updateCustomerName.json";
const char* kSex = "/customer/updateCustomerSex.json";
const char* kAvatar = "/fileUpload/customerLogoUpload.json";
const char* kLogout = "/customer/logout.json";
const char* kLogin = "/v2/customer/login.json";
const char* kSendCode = "/validateCode/sendValidateCode.json";

// Reads the HUD's label by object name and returns an empty string when there is none, so waits on
// a text keep polling.
QString hudText() {
    auto* label = VLProgressHUD::sharedHUD()->findChild<QLabel*>("label");
    return label ? label->text() : QString();
}

class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer().clearRequests();
        // Global is reset at both ends of each test, so no user, cart or message count carries
        // over between tests.
        Global::resetSharedInstance();
        user = std::make_shared<VLUser>();
        user->userId = 7;
        user->name = "张三";
        user->phone = "13800000000";
        user->sex = 1;
        user->avatarId = 41;
        user->avatarURL = "/img/old.png";
        Global::sharedInstance().user = user;
        CacheManager::sharedInstance().setUserCache(user);
        // The chat portrait is a full URL while the user's avatarURL is a path; tests check that
        // only the changed field is replaced.
        ChatClient::sharedClient().setCurrentUserInfo(
            std::make_shared<ChatUserInfo>("7", "张三", "http://img/old.png"));

        navigation = new NavigationController(new ViewController);
        tabs = new TabBarController;
        tabs->setViewControllers({new ViewController, navigation});
        app.window()->setRootViewController(tabs);
        app.window()->makeKeyAndVisible();
        // Selecting tab 1 shows the navigation stack so the profile page's rows can be tapped;
        // logout is expected to switch back to tab 0.
        tabs->setSelectedIndex(1);
        profile = new UpdateInfoViewController;
        navigation->pushViewController(profile, false);
        ui_test::settle();
    }
    void TearDown() override {
        // An empty chooser removes the test's file picker, so later tests do not receive its file.
        ImagePicker::setChooser({});
        ChatClient::sharedClient().setCurrentUserInfo(nullptr);
        Global::resetSharedInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void tapRow(const IndexPath& indexPath) {
        TableView* table = profile->tableView;
        // rectForRow is in content coordinates; subtracting the scroll offset gives viewport
        // coordinates for the click.
        const QRect row = table->rectForRow(indexPath).translated(-table->contentOffset());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        ui_test::settle();
    }
    QString subtitle(int row) const {
        auto* cell = dynamic_cast<MemberCenterCell*>(profile->tableView->cellForRowAtIndexPath({1, row}));
        return cell ? cell->subTitleLabel->text() : QString("<none>");
    }
    ChooseSexView* openSexChooser() {
        tapRow({1, 1});
        return app.window()->findChild<ChooseSexView*>();
    }
    static std::shared_ptr<VLUser> archived() { return CacheManager::sharedInstance().getUserCache(); }
    // Taps 退出登录 and 确定 on its question.
    void confirmLogout() {
        tapRow({2, 0});
        VLAlertView* question = nullptr;
        // Keeps the last logoutAlert in findChildren's order when more than one exists.
        for (VLAlertView* shown : app.window()->findChildren<VLAlertView*>("logoutAlert"))
            question = shown;
        ASSERT_NE(question, nullptr);
        ui_test::click(question->findChild<QPushButton*>("rightButton"));
    }

    Application app;
    std::shared_ptr<VLUser> user;
    NavigationController* navigation = nullptr;
    TabBarController* tabs = nullptr;
    UpdateInfoViewController* profile = nullptr;
};

// Sex 1 shows as 男 and 2 as 女; a refusing reply leaves both the user and the subtitle at 1.
TEST_F(ProfileTest, SexIsSentAndKeptOnlyWhenTheServerAgrees) {
    EXPECT_EQ(profile->title(), "修改资料");
    EXPECT_EQ(subtitle(0), "张三");
    EXPECT_EQ(subtitle(1), "男");

    // A background tap sends nothing.
    ChooseSexView* chooser = openSexChooser();
    ASSERT_NE(chooser, nullptr);
    QTest::mouseClick(chooser->backgroundView, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ui_test::settle();
    EXPECT_TRUE(sharedApiServer().requestsTo(kSex).empty());

    // Any reply code other than "000000" must give the failure HUD and leave the sex at 1.
    sharedApiServer().setEnvelope(kSex, "100001");
    ui_test::click(openSexChooser()->womanButton);
    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "修改失败"; }));
    EXPECT_EQ(user->sex, 1);
    EXPECT_EQ(subtitle(1), "男");

    sharedApiServer().setEnvelope(kSex, "000000");
    ui_test::click(openSexChooser()->womanButton);
    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "修改成功"; }));
    const auto sent = sharedApiServer().requestsTo(kSex);
    ASSERT_EQ(sent.size(), 2u);
    // Two requests went out, the refused one and this one, each carrying only the sex field.
    EXPECT_EQ(sent.back().json(), (QJsonObject{{"sex", 2}}));
    EXPECT_EQ(user->sex, 2);
    EXPECT_EQ(archived()->sex, 2);
    EXPECT_EQ(subtitle(1), "女");
}

TEST_F(ProfileTest, RenameUpdatesTheUserItsArchiveAndTheChatProfile) {
    tapRow({1, 0});
    auto* page = dynamic_cast<UsernameViewController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->usernameTextField->text(), "张三");
    QToolButton* save = navigation->navigationBar()->findChild<QToolButton*>("rightBarButton");

    // An empty name is rejected locally with a prompt and no request, while a name of two spaces
    // is sent as typed.
    page->usernameTextField->clear();
    ui_test::click(save);
    EXPECT_EQ(hudText(), "请输入用户名");
    EXPECT_TRUE(sharedApiServer().requestsTo(kName).empty());

    // A 500 reply counts as a failure: the name page stays on top and the name is unchanged.
    sharedApiServer().setReply(kName, TestServer::Reply{500, "text/plain", "down"});
    page->usernameTextField->setText("  ");
    ui_test::click(save);
    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "修改失败"; }));
    EXPECT_EQ(sharedApiServer().requestsTo(kName).back().json(), (QJsonObject{{"name", "  "}}));
    EXPECT_EQ(user->name, "张三");
    EXPECT_EQ(navigation->topViewController(), page);

    sharedApiServer().setEnvelope(kName, "000000");
    page->usernameTextField->setText("李四");
    ui_test::click(save);
    ASSERT_TRUE(ui_test::waitFor([&] { return navigation->topViewController() == profile; }));
    EXPECT_EQ(user->name, "李四");
    EXPECT_EQ(archived()->name, "李四");
    // Only the chat profile's name changes; its portrait stays as set in SetUp.
    const ChatUserInfoPtr chat = ChatClient::sharedClient().currentUserInfo();
    EXPECT_EQ(chat->name, "李四");
    EXPECT_EQ(chat->portraitUri, "http://img/old.png");
    ui_test::settle();
    EXPECT_EQ(subtitle(0), "李四");
}

TEST_F(ProfileTest, AvatarUploadSendsASquareJpegAndKeepsTheNewPath) {
    const QString file = QDir(Paths::documents()).filePath("photo.png");
    QDir().mkpath(Paths::documents());
    // A 300×200 photo must upload as a 200×200 JPEG, the side of its shorter edge.
    QImage photo(300, 200, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(file));
    ImagePicker::setChooser([file](QWidget*) { return file; });

    // The photo source sheet: the cancel row does nothing; "从相册中选取" picks a file.
    sharedApiServer().setEnvelope(kAvatar, "100001");
    tapRow({0, 0});
    auto* sheet = app.window()->findChild<VLActionSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitles(), (QStringList{"拍照", "从相册中选取"}));
    // Row 1 picks from the album through the chooser; the refusing reply leaves avatarId 41 and
    // the old URL.
    sheet->didSelectRowAtIndex(1);
    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "上传失败"; }));
    EXPECT_EQ(user->avatarURL, "/img/old.png");
    EXPECT_EQ(user->avatarId, 41);

    sharedApiServer().setEnvelope(kAvatar, "000000",
                                  QJsonObject{{"attachmentId", 42}, {"attachmentPath", "/img/new.jpg"}});
    // Calling showImagePickerForSourceType(0) directly reaches the chooser, unlike the sheet's row
    // 0 in the no-camera test.
    profile->showImagePickerForSourceType(0);
    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "上传成功"; }));
    const auto sent = sharedApiServer().requestsTo(kAvatar);
    ASSERT_EQ(sent.size(), 2u);
    const auto& parts = sent.back().parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].name, "attachmentId");
    // The upload carries the avatarId held before it, 41, not the one returned.
    EXPECT_EQ(parts[0].content, "41");
    EXPECT_EQ(parts[1].name, "file");
    EXPECT_EQ(parts[1].filename, "image.jpg");
    EXPECT_EQ(parts[1].contentType, "image/jpeg");
    const QImage uploaded = QImage::fromData(QByteArray::fromStdString(parts[1].content), "JPEG");
    EXPECT_EQ(uploaded.size(), QSize(200, 200));

    EXPECT_EQ(user->avatarId, 42);
    EXPECT_EQ(user->avatarURL, "/img/new.jpg");
    EXPECT_EQ(archived()->avatarURL, "/img/new.jpg");
    const ChatUserInfoPtr chat = ChatClient::sharedClient().currentUserInfo();
    EXPECT_EQ(chat->name, "张三");
    // The chat portrait becomes a URL ending in the new path, while its name stays.
    EXPECT_TRUE(chat->portraitUri.endsWith("/img/new.jpg"));
    ASSERT_NE(profile->avatarCell, nullptr);
    EXPECT_EQ(profile->avatarCell->avatarImageView->pixmap().size(), QSize(200, 200));
}

// The server takes a change that the disk then refuses to keep (less room than the user's record,
// a few hundred bytes): the customer is told it was not saved, the page and the user stay as they
// were, and the record on disk is byte for byte the one before.
class ProfileOnARefusingDisk : public ProfileTest {
protected:
    void SetUp() override {
        ProfileTest::SetUp();
        before = userFile();
        // The archive must be larger than kRoom, so the limited write is refused.
        ASSERT_GT(before.size(), qsizetype(kRoom));
        ASSERT_LT(before.size(), 1024);
    }
    static QByteArray userFile() {
        // Reads the raw archive bytes; an unreadable file gives an empty array, which does not
        // equal before.
        QFile file(Paths::caches() + "/User.archive");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void expectTheUserAsBefore() {
        EXPECT_EQ(userFile(), before);
        EXPECT_EQ(user->name, "张三");
        EXPECT_EQ(user->sex, 1);
        EXPECT_EQ(user->avatarId, 41);
        EXPECT_EQ(user->avatarURL, "/img/old.png");
        const ChatUserInfoPtr chat = ChatClient::sharedClient().currentUserInfo();
        EXPECT_EQ(chat->name, "张三");
        EXPECT_EQ(chat->portraitUri, "http://img/old.png");
    }

    // Largest size, in bytes, passed to DiskRefusesLargeFiles in each refusing test.
    static constexpr rlim_t kRoom = 64;
    QByteArray before;
};

TEST_F(ProfileOnARefusingDisk, TheSexIsNotShownSaved) {
    sharedApiServer().setEnvelope(kSex, "000000");
    {
        // The limit lasts only for this block, so the retry below writes with room again.
        const DiskRefusesLargeFiles refusing(kRoom);
        ui_test::click(openSexChooser()->womanButton);
        ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "资料保存失败！"; }));
    }
    expectTheUserAsBefore();
    EXPECT_EQ(subtitle(1), "男");

    // With room again, the same choice is kept.
    ui_test::click(openSexChooser()->womanButton);
    ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "修改成功"; }));
    EXPECT_EQ(archived()->sex, 2);
    EXPECT_EQ(subtitle(1), "女");
}

TEST_F(ProfileOnARefusingDisk, TheNameIsNotShownSavedAndItsPageStays) {
    sharedApiServer().setEnvelope(kName, "000000");
    tapRow({1, 0});
    auto* page = dynamic_cast<UsernameViewController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    page->usernameTextField->setText("李四");
    {
        const DiskRefusesLargeFiles refusing(kRoom);
        ui_test::click(navigation->navigationBar()->findChild<QToolButton*>("rightBarButton"));
        ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "资料保存失败！"; }));
    }
    expectTheUserAsBefore();
    // Unlike a successful rename, the name page stays on top with the typed text still in it.
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->usernameTextField->text(), "李四");
}

TEST_F(ProfileOnARefusingDisk, TheAvatarIsNotShownSaved) {
    const QString file = QDir(Paths::documents()).filePath("photo.png");
    QImage photo(30, 20, QImage::Format_RGB32);
    photo.fill(Qt::red);
    ASSERT_TRUE(photo.save(file));
    ImagePicker::setChooser([file](QWidget*) { return file; });
    sharedApiServer().setEnvelope(kAvatar, "000000",
                                  QJsonObject{{"attachmentId", 42}, {"attachmentPath", "/img/new.jpg"}});
    {
        const DiskRefusesLargeFiles refusing(kRoom);
        profile->showImagePickerForSourceType(0);
        ASSERT_TRUE(ui_test::waitFor([] { return hudText() == "头像保存失败！"; }));
    }
    expectTheUserAsBefore();
    ASSERT_NE(profile->avatarCell, nullptr);
    // The avatar cell must not show the 30×20 photo cut to 20×20.
    EXPECT_NE(profile->avatarCell->avatarImageView->pixmap().size(), QSize(20, 20));
}

// The notice outlasts the sheet that it answers, so the customer can read it.
TEST_F(ProfileTest, ThePhotoRowSaysThereIsNoCameraAndAsksForNoFile) {
    bool asked = false;
    ImagePicker::setChooser([&asked](QWidget*) {
        asked = true;
        return QString();
    });
    tapRow({0, 0});
    QPointer<VLActionSheet> sheet = app.window()->findChild<VLActionSheet*>();
    ASSERT_NE(sheet, nullptr);
    // Row 0 of the sheet is the camera row; it shows the no-camera notice and never calls the
    // chooser.
    ui_test::click(sheet->findChild<QWidget*>("ActionSheetTableViewCell0"));
    // Waits until the sheet is hidden or deleted, so the check below shows the notice outlives it.
    ASSERT_TRUE(ui_test::waitFor([&] { return !sheet || !sheet->isVisible(); }));

    auto* notice = app.window()->findChild<VLAlertView*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->findChild<ParagraphLabel*>("titleLabel")->text(), "此设备没有相机");
    EXPECT_FALSE(asked);
    EXPECT_TRUE(sharedApiServer().requestsTo(kAvatar).empty());
}

// Without a connected chat client there is no profile of the customer to refresh.
TEST_F(ProfileTest, RenameWithoutAChatUserLeavesTheChatKitAlone) {
    // Clears the chat profile set in SetUp; the rename must still succeed and leave it null.
    ChatClient::sharedClient().setCurrentUserInfo(nullptr);
    sharedApiServer().setEnvelope(kName, "000000");
    tapRow({1, 0});
    auto* page = dynamic_cast<UsernameViewController*>(navigation->topViewController());
    ASSERT_NE(page, nullptr);
    page->usernameTextField->setText("李四");
    page->saveUsernameClick();
    ASSERT_TRUE(ui_test::waitFor([&] { return navigation->topViewController() == profile; }));
    EXPECT_EQ(user->name, "李四");
    EXPECT_EQ(ChatClient::sharedClient().currentUserInfo(), nullptr);
}

TEST_F(ProfileTest, LogoutEndsTheSessionLocallyEvenWithTheServerDown) {
    // The 500 reply on logout must not stop the local cleanup checked below.
    sharedApiServer().setReply(kLogout, TestServer::Reply{500, "text/plain", "down"});
    Global::sharedInstance().shopDataArr->append(std::make_shared<HomeViewCakeFlowerModel>());
    Global::sharedInstance().shoppingCartDataArr->append(makeRecordList<PFHotGoodsModel>());
    Global::sharedInstance().newMessageCount = 3;
    // The login state is set here so the test can see it flip to the logout value.
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
    int cartSizeWhenBadgeChanged = -1;
    QObject observer;
    // Records the cart size when the badge notification arrives, showing the cart is emptied
    // before it is posted.
    NotificationCenter::defaultCenter().addObserver("bageChanged", &observer, [&](const Notification&) {
        cartSizeWhenBadgeChanged = int(Global::sharedInstance().shoppingCartDataArr->size());
    });

    tapRow({2, 0});
    auto* alert = app.window()->findChild<VLAlertView*>();
    ASSERT_NE(alert, nullptr);
    // The left button closes the alert and keeps the user.
    alert->leftButtonClick();
    ui_test::settle();
    EXPECT_EQ(Global::sharedInstance().user, user) << "取消 does nothing";

    tapRow({2, 0});
    alert = nullptr;
    // Takes the last alert listed, which is the one opened by the second tap if the first still
    // exists.
    for (VLAlertView* shown : app.window()->findChildren<VLAlertView*>())
        alert = shown;
    ASSERT_NE(alert, nullptr);
    alert->rightButtonClick();
    ui_test::settle();

    auto& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey(kUDUserLoginState), kUserDefaultStateLogout);
    EXPECT_EQ(defaults.stringForKey(kUserDefaultsCookie), "");
    EXPECT_EQ(Global::sharedInstance().user, nullptr);
    EXPECT_EQ(CacheManager::sharedInstance().getUserCache(), nullptr);
    EXPECT_TRUE(Global::sharedInstance().shopDataArr->isEmpty());
    EXPECT_TRUE(Global::sharedInstance().shoppingCartDataArr->isEmpty());
    EXPECT_EQ(cartSizeWhenBadgeChanged, 0);
    EXPECT_EQ(Global::sharedInstance().newMessageCount, 0);
    EXPECT_EQ(app.iconBadgeNumber(), 0);
    // Logout switches to the first tab and pops the stack back to its root.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    // The logout request still goes out even though nothing above waited for it.
    EXPECT_TRUE(sharedApiServer().waitForRequests(1, kLogout));
}

// The logout goes with the session's cookie, and nothing after it does: the next customer's code
// request carries none, even where the logout never reached the back-end.
TEST_F(ProfileTest, NoRequestAfterTheLogoutCarriesTheSessionCookie) {
    // Logs in through the login page, so the session cookie comes from the login reply's
    // sessionId.
    sharedApiServer().setEnvelope(
        kLogin, "000000",
        QJsonObject{{"sessionId", "F1RSTS3SS10N"},
                    {"user", QJsonObject{{"customerExpand", QJsonObject{{"id", 7}, {"name", "张三"}}}}}});
    sharedApiServer().setReply(kLogout, TestServer::Reply{500, "text/plain", "down"});
    sharedApiServer().setEnvelope(kSendCode, "000000");
    // Presents a fresh login page, types the phone and asks for a code, then returns the page so
    // the caller can finish logging in.
    const auto logInAs = [&](const QString& phone) {
        QPointer<UserLoginViewController> login = new UserLoginViewController;
        tabs->presentViewController(new VLNavigationController(login), false);
        EXPECT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));
        ui_test::typeText(login->phoneTextField(), phone);
        ui_test::click(login->getVerifyButton());
        EXPECT_TRUE(sharedApiServer().waitForRequests(1, kSendCode));
        return login;
    };
    QPointer<UserLoginViewController> login = logInAs("13800000000");
    ui_test::typeText(login->verifyTextField(), "1234");
    ui_test::click(login->loginButton());
    ASSERT_TRUE(ui_test::waitFor([] { return Global::isLoggedIn(); }));
    // Waits until no request from the login is still running before the logout starts.
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    ASSERT_EQ(navigation->topViewController(), profile);

    confirmLogout();
    ASSERT_TRUE(sharedApiServer().waitForRequests(1, kLogout));
    // The logout carries the first session's cookie even though its reply fails.
    EXPECT_EQ(sharedApiServer().requestsTo(kLogout).back().header("Cookie"), "JSESSIONID=F1RSTS3SS10N");

    sharedApiServer().clearRequests();
    logInAs("13900000000");
    const auto sent = sharedApiServer().requestsTo(kSendCode);
    ASSERT_EQ(sent.size(), 1u);
    // The second customer's code request carries no Cookie header at all.
    EXPECT_FALSE(sent.front().hasHeader("Cookie"));
}

// The device forgets the customer before the logout goes to the back-end, so its reply can come
// after the customer has logged in again. A "999998" then speaks of the session left, not of the
// new one, which stays: in memory, in the settings and in the user's archive.
TEST_F(ProfileTest, ALateLogoutReplyLeavesTheNextLoginAlone) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
    // Holds the logout's reply until answer() is called, so the next login can complete first.
    HeldReplies logoutReply(sharedApiServer(), kLogout);
    confirmLogout();
    ASSERT_TRUE(logoutReply.waitForHeld(1));
    // The device is logged out as soon as the logout is sent, before any reply.
    EXPECT_FALSE(Global::isLoggedIn());

    sharedApiServer().setEnvelope(
        kLogin, "000000",
        QJsonObject{{"sessionId", "L4T3R10G1N"},
                    {"user", QJsonObject{{"customerExpand", QJsonObject{{"id", 8}, {"name", "李四"}}}}}});
    QPointer<UserLoginViewController> login = new UserLoginViewController;
    tabs->presentViewController(new VLNavigationController(login), false);
    ASSERT_TRUE(ui_test::waitFor([&] { return login->isVisible(); }));
    ui_test::typeText(login->phoneTextField(), "13900000000");
    ui_test::typeText(login->verifyTextField(), "1234");
    ui_test::click(login->loginButton());
    ASSERT_TRUE(ui_test::waitFor([] { return Global::isLoggedIn(); }));

    int logoutNotices = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver("kLogoutStateNotification", &observer,
                                                    [&](const Notification&) { ++logoutNotices; });
    // The held reply is released with "999998", which must neither post kLogoutStateNotification
    // nor clear the new login.
    logoutReply.answer(0, "999998");
    ASSERT_TRUE(ui_test::waitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    ui_test::settle();
    EXPECT_EQ(logoutNotices, 0);
    EXPECT_EQ(defaults.stringForKey(kUDUserLoginState), kUserDefaultStateLogin);
    // The stored cookie is CBOR-encoded and must still be the second login's session.
    EXPECT_EQ(QCborValue::fromCbor(defaults.dataForKey(kUserDefaultsCookie)).toString(),
              "JSESSIONID=L4T3R10G1N");
    ASSERT_TRUE(Global::sharedInstance().user);
    EXPECT_EQ(Global::sharedInstance().user->name, "李四");
    ASSERT_TRUE(archived());
    EXPECT_EQ(archived()->name, "李四");
}

} // namespace
