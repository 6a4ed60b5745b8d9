#include "messages/ConversationViewController.h"

#include "MessagesFixture.h"
#include "models/VLUser.h"
#include "platform/ImagePicker.h"
#include "platform/Images.h"
#include "platform/NavigationController.h"
#include "platform/Paths.h"
#include "platform/ProgressOverlay.h"
#include "platform/TabBarController.h"
#include "platform/TableView.h"
#include "platform/WindowOverlay.h"
#include "platform/chat/ChatImageMessageCell.h"
#include "platform/chat/ChatPluginBoardView.h"
#include "platform/chat/ChatPortraitView.h"
#include "platform/chat/ChatSessionInputBarControl.h"
#include "platform/chat/ChatTextMessage.h"
#include "platform/chat/ChatTextMessageCell.h"
#include "support/ChatDatabase.h"
#include "support/ChatWithStaff.h"

#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <csignal>

namespace {

using namespace messages_test;

// The pixels of a widget, as drawn, that are dark enough to be black words.
int darkPixels(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    }
    return dark;
}

class ChatScreen : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        storeTheShopContact();
        auto user = std::make_shared<VLUser>();
        user->name = QStringLiteral("张三");
        glue().setCurrentUserProvider([user] { return user; });
    }
    void TearDown() override {
        ImagePicker::setChooser(nullptr);
        staff.reset();
        // What a test changed of the shared server and client goes back for the next one.
        if (!chatServerHost().server)
            ASSERT_TRUE(startChatServer());
        chatServer().setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
        kit().setReconnectDelays(1000, 30000);
        MessagesTest::TearDown();
    }

    ConversationViewController* open(const QString& customer, bool connect = true) {
        if (connect && !connectCustomer(customer))
            return nullptr;
        chat = new ConversationViewController;
        chat->conversationType = 1;
        chat->targetId = kShop;
        chat->setTitle(kShopName);
        app->window()->setRootViewController(new NavigationController(chat));
        return ui_test::waitFor([&] { return chat->isVisible(); }) ? chat.data() : nullptr;
    }
    TableView* messages() const { return chat->conversationMessageCollectionView(); }
    int rows() const { return messages()->numberOfRows(0); }
    ChatMessageBaseCell* cell(int row) const {
        messages()->scrollToRow({0, row}, TableView::ScrollPosition::None, false);
        return qobject_cast<ChatMessageBaseCell*>(messages()->cellForRowAtIndexPath({0, row}));
    }
    void type(const QString& text) {
        // Key clicks carry Latin-1 only; the words are put in as an input method would.
        QPlainTextEdit* input = chat->chatSessionInputBarControl()->inputTextView();
        input->setFocus();
        input->insertPlainText(text);
        QTest::keyClick(input, Qt::Key_Return);
    }
    bool startStaff() {
        const QString tokens = dir.filePath("chat-staff-tokens");
        return chatServer().writeStaffTokens(tokens, {kShop}) &&
               staff->start(quint16(chatServer().port()), kShop, tokens);
    }
    bool staffSaid(const QString& text) { return staff->said(text); }
    QString textAt(int row) const {
        auto text = std::dynamic_pointer_cast<ChatTextMessage>(
            chat->conversationDataRepository()[row]->message->content);
        return text ? text->content : QString();
    }
    ChatMessageModel::SentStatus statusAt(int row) const {
        return chat->conversationDataRepository()[row]->sentStatus;
    }
    // The customer leaves the chat: the screen is gone at once, before any answer can come.
    void leave() {
        QPointer<NavigationController> stack = chat->navigationController();
        app->window()->setRootViewController(new ViewController);
        delete stack.data();
        ASSERT_FALSE(chat);
    }
    // What the chat database keeps of the customer's messages to the shop that the server has not.
    static std::vector<ChatMessagePtr> keptUnsent(const QString& customer) {
        return IMDataBaseManager::shareInstance().getUnsentMessages(customer, 1, kShop);
    }
    // What the server keeps of the customer's chat, as the shop's history shows it.
    static std::vector<ChatMessagePtr> storedAtTheShop(const QString& customer) {
        auto shop = signedInShop();
        std::vector<ChatMessagePtr> stored;
        bool answered = false;
        if (shop) {
            shop->getHistoryMessages(1, customer, 0, 20, [&](std::vector<ChatMessagePtr> messages) {
                stored = std::move(messages);
                answered = true;
            });
        }
        EXPECT_TRUE(ui_test::waitFor([&] { return answered; }));
        return stored;
    }
    // The server answers one connection's frames in order: once a history reply is back, the read
    // marks sent before it are stored.
    static bool readMarksReachedTheServer() {
        bool answered = false;
        kit().getHistoryMessages(1, kShop, 0, 1, [&](std::vector<ChatMessagePtr>) { answered = true; });
        return ui_test::waitFor([&] { return answered; });
    }
    // Once the newest page came, a message sent before shows as sent.
    bool shownAsSent(const QString& text) const {
        return ui_test::waitFor([&] {
            const auto& shown = chat->conversationDataRepository();
            return std::any_of(shown.begin(), shown.end(), [&](const ChatMessageModelPtr& model) {
                auto content = std::dynamic_pointer_cast<ChatTextMessage>(model->message->content);
                return content && content->content == text && model->sentStatus == ChatMessageModel::Sent;
            });
        });
    }
    // The row's red mark; a press on it goes on to the row and the list, as from a real pointer.
    QLabel* markOf(int row) const { return cell(row)->failedMark(); }
    bool connectionIs(int status) const {
        return ui_test::waitFor([&] { return kit().connectionStatus() == status; }, 10000);
    }
    // The customer opens the chat, the server goes, and the customer sends the text: it fails.
    bool sendWhileTheServerIsDown(const QString& customer, const QString& text) {
        kit().setReconnectDelays(20, 160);
        if (!open(customer))
            return false;
        stopChatServer();
        if (!connectionIs(ChatClient::NetworkUnavailable))
            return false;
        type(text);
        return ui_test::waitFor([&] { return rows() == 1 && statusAt(0) == ChatMessageModel::SentFailed; });
    }

    QPointer<ConversationViewController> chat;
    QTemporaryDir dir;
    std::unique_ptr<StaffConsole> staff = std::make_unique<StaffConsole>();
};

TEST_F(ChatScreen, LaysOutBothSidesForTheNarrowWindow) {
    ASSERT_TRUE(open("10000201"));
    ASSERT_TRUE(chatServer().publish(kShop, "10000201", "您好，有什么需要？"));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1; }));
    type("来两瓶酱油");
    ASSERT_TRUE(ui_test::waitFor([&] {
        return rows() == 2 && chat->conversationDataRepository().back()->sentStatus == ChatMessageModel::Sent;
    }));

    auto* received = qobject_cast<ChatTextMessageCell*>(cell(0));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->messageDirection(), 2);
    EXPECT_EQ(received->portraitImageView()->geometry().x(), 14);
    EXPECT_EQ(received->portraitImageView()->size(), QSize(30, 30));
    EXPECT_EQ(received->portraitImageView()->cornerRadius(), 15);
    EXPECT_EQ(received->messageContentView()->x(), 56);
    EXPECT_EQ(received->textLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(received->textLabel()->text(), "您好，有什么需要？");
    EXPECT_GT(darkPixels(received->messageContentView()), 0) << "black words are drawn";
    QLabel* time = received->messageTimeLabel();
    ASSERT_TRUE(time->isVisible());
    EXPECT_EQ(time->grab().toImage().pixelColor(3, time->height() / 2), QColor("#dddddd"))
        << "the time sits on its grey pill";
    EXPECT_FALSE(received->nicknameLabel()->isVisible()) << "sender names are off";

    auto* sent = qobject_cast<ChatTextMessageCell*>(cell(1));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->messageDirection(), 1);
    EXPECT_EQ(sent->portraitImageView()->geometry().x(), 331);
    EXPECT_EQ(sent->messageContentView()->geometry().right() + 1, 331);
    EXPECT_EQ(sent->textLabel()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(darkPixels(sent->messageContentView()), 0) << "the own words are drawn white";
    // The customer has no avatar.
    EXPECT_EQ(sent->portraitImageView()->pixmap().toImage(),
              imageNamed("chat_moren_yonghu", QSize(30, 30)).toImage());
}

TEST_F(ChatScreen, OffersTextAlbumAndCameraOnly) {
    ASSERT_TRUE(open("10000202"));
    ChatSessionInputBarControl* bar = chat->chatSessionInputBarControl();
    EXPECT_TRUE(bar->emojiButton()->isHidden());
    EXPECT_EQ(bar->inputTextView()->width(), 375 - 64);
    ChatPluginBoardView* board = chat->pluginBoardView();
    ASSERT_EQ(board->itemCount(), 2);
    EXPECT_EQ(board->tagAt(0), ChatPluginBoardView::Album);
    EXPECT_EQ(board->tagAt(1), ChatPluginBoardView::Camera);

    ui_test::click(bar->additionalButton());
    EXPECT_TRUE(board->isVisible());
    ui_test::click(board->itemAt(1));
    auto* note = chat->findChild<ProgressOverlay*>("chatNote");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->labelText(), "此设备没有相机");
}

TEST_F(ChatScreen, TextAndPicturesGoBothWaysWithTheStaffTool) {
    ASSERT_TRUE(open("10000203"));
    ASSERT_TRUE(startStaff()) << staff->output().toStdString();

    type("有酱油吗？");
    EXPECT_TRUE(staffSaid("10000203 (张三): 有酱油吗？")) << staff->output().toStdString();
    staff->type("@10000203 有的，欢迎来店");
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2; }));
    auto* answer = qobject_cast<ChatTextMessageCell*>(cell(1));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->textLabel()->text(), "有的，欢迎来店");

    const QString file = dir.filePath("picture.png");
    ASSERT_TRUE(savePicture(file));
    sendFromAlbum(chat, file);
    EXPECT_TRUE(staffSaid("[image 300x150]")) << staff->output().toStdString();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));
    EXPECT_TRUE(qobject_cast<ChatImageMessageCell*>(cell(2)));

    staff->type(QStringLiteral("/image 10000203 %1").arg(file));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 4; }));
    auto* received = qobject_cast<ChatImageMessageCell*>(cell(3));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->messageContentView()->size(), QSize(120, 60)) << "shown scaled";
    EXPECT_EQ(received->messageContentView()->x(), 56);

    // A click opens the picture larger, and another closes it.
    const QRect rowRect = messages()->rectForRow({0, 3});
    ui_test::click(messages()->viewport(),
                   QPoint(80, rowRect.center().y() - messages()->contentOffset().y()));
    auto* preview = app->window()->findChild<WindowOverlay*>("picturePreview");
    ASSERT_TRUE(preview);
    auto* large = preview->findChild<QToolButton*>("picturePreviewImage");
    ASSERT_TRUE(large);
    EXPECT_EQ(large->iconSize(), QSize(300, 150));
}

TEST_F(ChatScreen, LoadsTheNewestMessagesFirstAndOlderOnesWhenScrolledBack) {
    const QString customer = QStringLiteral("10000204");
    ASSERT_TRUE(connectCustomer(customer));
    for (int i = 1; i <= 25; ++i)
        ASSERT_TRUE(chatServer().publish(kShop, customer, QStringLiteral("第%1条").arg(i)));
    ASSERT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 25; }));
    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 20; }));
    EXPECT_EQ(qobject_cast<ChatTextMessageCell*>(cell(19))->textLabel()->text(), "第25条");
    EXPECT_EQ(messages()->contentOffset().y(), messages()->maximumContentOffset().y())
        << "the newest message is in view";

    messages()->setContentOffset(QPoint(0, 0));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 25; }));
    EXPECT_EQ(qobject_cast<ChatTextMessageCell*>(cell(0))->textLabel()->text(), "第1条");
    EXPECT_EQ(kit().totalUnreadCount(), 0);
}

// The server restarts, as the back-end that hosts it does. A screen opened before the connection is
// back shows the history once it is, and what comes while it is open is never unread.
TEST_F(ChatScreen, OpenedWhileTheServerIsDownItShowsTheHistoryOnceTheConnectionIsBack) {
    const QString customer = QStringLiteral("10000221");
    kit().setReconnectDelays(20, 160);
    ASSERT_TRUE(connectCustomer(customer));
    for (const QString& text : {QStringLiteral("第一条"), QStringLiteral("第二条")})
        ASSERT_TRUE(chatServer().publish(kShop, customer, text));
    ASSERT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 2; }));

    stopChatServer();
    ASSERT_TRUE(connectionIs(ChatClient::NetworkUnavailable));
    ASSERT_TRUE(open(customer, false));
    ui_test::settle();
    EXPECT_EQ(rows(), 0);
    ASSERT_TRUE(startChatServer([&](ChatServer& server) { server.publish(kShop, customer, "恢复营业"); }));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }, 10000)) << rows();
    EXPECT_EQ(textAt(0), "第一条");
    EXPECT_EQ(textAt(1), "第二条");
    EXPECT_EQ(textAt(2), "恢复营业");
    EXPECT_EQ(kit().totalUnreadCount(), 0);

    // A reply that arrives while the screen is open, then another restart.
    ASSERT_TRUE(chatServer().publish(kShop, customer, "还需要什么？"));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 4; }));
    stopChatServer();
    ASSERT_TRUE(connectionIs(ChatClient::NetworkUnavailable));
    ASSERT_TRUE(startChatServer());
    ASSERT_TRUE(connectionIs(ChatClient::Connected));
    ui_test::settle();
    EXPECT_EQ(kit().totalUnreadCount(), 0);
    EXPECT_EQ(rows(), 4) << "nothing is shown twice";
}

// The customer reopens the chat while the server is down and waits with it open: the history
// shows as soon as the server is back, not at the kit's next try after a lost connection (ten
// seconds here, longer than this test waits), and what the customer wrote meanwhile keeps its place.
TEST_F(ChatScreen, ReopenedWhileTheServerIsDownItShowsTheHistorySoonAfterTheServerIsBack) {
    const QString customer = QStringLiteral("10000225");
    ASSERT_TRUE(connectCustomer(customer));
    for (const QString& text : {QStringLiteral("第一条"), QStringLiteral("第二条")})
        ASSERT_TRUE(chatServer().publish(kShop, customer, text));
    ASSERT_TRUE(ui_test::waitFor([] { return kit().totalUnreadCount() == 2; }));
    kit().setReconnectDelays(10000, 10000);
    stopChatServer();
    ASSERT_TRUE(connectionIs(ChatClient::NetworkUnavailable));

    ASSERT_TRUE(open(customer, false));
    type("在吗？");
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1 && statusAt(0) == ChatMessageModel::SentFailed; }));
    ASSERT_TRUE(startChatServer());
    chatRelay().hold(ChatRelay::Way::ToClient, "history");
    ASSERT_TRUE(ui_test::waitFor([] { return chatRelay().held() == 1; }, 5000))
        << "the history is asked for once the connection is back";
    // Written while the history is on its way: the reply does not take it away.
    type("送两桶水");
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2 && statusAt(1) == ChatMessageModel::Sent; }));
    chatRelay().release();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 4; })) << rows();
    EXPECT_EQ(textAt(0), "第一条");
    EXPECT_EQ(textAt(1), "第二条");
    EXPECT_EQ(textAt(2), "在吗？");
    EXPECT_EQ(statusAt(2), ChatMessageModel::SentFailed);
    EXPECT_EQ(textAt(3), "送两桶水");
    EXPECT_EQ(statusAt(3), ChatMessageModel::Sent);
    EXPECT_EQ(kit().totalUnreadCount(), 0);
}

TEST_F(ChatScreen, AMessageThatFailedToSendKeepsItsMarkAndGoesOnceWhenTheMarkIsTapped) {
    const QString customer = QStringLiteral("10000222");
    ASSERT_TRUE(sendWhileTheServerIsDown(customer, "明天上午送货吗？"));
    EXPECT_TRUE(cell(0)->failedMark()->isVisible());

    // Left, the app started again, and opened once more: the message is there with its mark.
    const auto firstTime = chat->conversationDataRepository()[0]->message->sentTime;
    reopenTheChatDatabase();
    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1; }));
    EXPECT_EQ(textAt(0), "明天上午送货吗？");
    EXPECT_EQ(statusAt(0), ChatMessageModel::SentFailed);
    EXPECT_EQ(chat->conversationDataRepository()[0]->message->sentTime, firstTime);
    EXPECT_TRUE(cell(0)->failedMark()->isVisible());

    ASSERT_TRUE(startChatServer());
    ASSERT_TRUE(connectionIs(ChatClient::Connected));
    // A drag that starts on the mark is no tap.
    QWidget* viewport = messages()->viewport();
    QLabel* mark = markOf(0);
    const QPoint from = mark->mapTo(viewport, mark->rect().center());
    QTest::mousePress(mark, Qt::LeftButton, Qt::NoModifier, mark->rect().center());
    for (int dy = 10; dy <= 60; dy += 10)
        QTest::mouseMove(viewport, from + QPoint(0, dy));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 60));
    ui_test::waitFor(
        [&] { return messages()->contentOffset().y() == messages()->maximumContentOffset().y(); });
    ui_test::settle();
    EXPECT_EQ(statusAt(0), ChatMessageModel::SentFailed);

    // Tapped twice in a row: sent once.
    ui_test::click(mark);
    ui_test::click(mark);
    ASSERT_TRUE(ui_test::waitFor([&] { return statusAt(0) == ChatMessageModel::Sent; }));
    EXPECT_FALSE(cell(0)->failedMark()->isVisible());
    EXPECT_TRUE(keptUnsent(customer).empty());

    const auto atShop = storedAtTheShop(customer);
    ASSERT_EQ(atShop.size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<ChatTextMessage>(atShop[0]->content)->content, "明天上午送货吗？");

    // Once more opened: the message is shown once, from the server, with no mark.
    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1 && statusAt(0) == ChatMessageModel::Sent; }));
    EXPECT_FALSE(cell(0)->failedMark()->isVisible());
}

// A failed message keeps its place among the others by its time, and a resend moves it to the end,
// as the newest message, where the server's history puts it too.
TEST_F(ChatScreen, AResentMessageMovesToTheEnd) {
    const QString customer = QStringLiteral("10000224");
    ASSERT_TRUE(sendWhileTheServerIsDown(customer, "要两袋米"));
    ASSERT_TRUE(startChatServer([&](ChatServer& server) { server.publish(kShop, customer, "刚才没收到"); }));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2; }, 10000));

    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2 && statusAt(1) == ChatMessageModel::Received; }));
    EXPECT_EQ(textAt(0), "要两袋米");
    EXPECT_EQ(statusAt(0), ChatMessageModel::SentFailed);
    ui_test::click(markOf(0));
    ASSERT_TRUE(ui_test::waitFor([&] { return statusAt(1) == ChatMessageModel::Sent; }));
    EXPECT_EQ(textAt(0), "刚才没收到");
    EXPECT_EQ(textAt(1), "要两袋米");

    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2; }));
    EXPECT_EQ(textAt(1), "要两袋米");
    EXPECT_EQ(statusAt(1), ChatMessageModel::Sent);
}

TEST_F(ChatScreen, AMessageRefusedForTheSendRateSaysWhy) {
    const QString customer = QStringLiteral("10000223");
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    chatServer().setClock([&] { return now; });
    ASSERT_TRUE(connectCustomer(customer));
    int sent = 0;
    for (int i = 1; i <= ChatServer::kMaxSendsPerMinute; ++i)
        kit().sendMessage(
            1, kShop, std::make_shared<ChatTextMessage>(QStringLiteral("第%1箱").arg(i)),
            [&](ChatMessagePtr) { ++sent; }, nullptr);
    ASSERT_TRUE(ui_test::waitFor([&] { return sent == ChatServer::kMaxSendsPerMinute; }));

    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == ChatServer::kMaxSendsPerMinute; }));
    type("再来一箱");
    const int last = ChatServer::kMaxSendsPerMinute;
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return rows() == last + 1 && statusAt(last) == ChatMessageModel::SentFailed; }));
    EXPECT_EQ(ui_test::hudText(), "发送太频繁，请稍后再试");
    EXPECT_TRUE(cell(last)->failedMark()->isVisible());

    // A minute later the mark sends it.
    now += 60 * 1000;
    ui_test::click(markOf(last));
    ASSERT_TRUE(ui_test::waitFor([&] { return statusAt(last) == ChatMessageModel::Sent; }));
    chatServer().setClock([] { return QDateTime::currentMSecsSinceEpoch(); });
}

// However the sending of a message ends, after the customer left the chat it is kept as unsent,
// once, and its mark sends it when the chat is opened again.
enum class SendEnd { ServerDown, ConnectionLostOnTheWay };

class ChatScreenLeft : public ChatScreen, public testing::WithParamInterface<SendEnd> {};

TEST_P(ChatScreenLeft, AMessageThatFailsAfterTheChatWasLeftIsKeptUnsentOnce) {
    const QString customer =
        GetParam() == SendEnd::ServerDown ? QStringLiteral("10000231") : QStringLiteral("10000232");
    kit().setReconnectDelays(20, 160);
    ASSERT_TRUE(open(customer));
    QSignalSpy statuses(&kit(), &ChatClient::connectionStatusChanged);
    if (GetParam() == SendEnd::ServerDown) {
        stopChatServer();
        ASSERT_TRUE(connectionIs(ChatClient::NetworkUnavailable));
        type("下午能送到吗？");
        leave();
        ASSERT_TRUE(startChatServer());
    } else {
        chatRelay().hold(ChatRelay::Way::ToServer, "send");
        type("下午能送到吗？");
        ASSERT_TRUE(ui_test::waitFor([] { return chatRelay().held() == 1; }));
        leave();
        chatRelay().cut();
    }
    // The failure came on the way down, before the connection was up again.
    ASSERT_TRUE(ui_test::waitFor(
        [&] { return statuses.count() >= 2 && statuses.last().at(0).toInt() == ChatClient::Connected; }));
    ui_test::settle();
    const auto kept = keptUnsent(customer);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FALSE(kept[0]->messageUId.isEmpty());

    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1; }));
    EXPECT_EQ(textAt(0), "下午能送到吗？");
    EXPECT_EQ(statusAt(0), ChatMessageModel::SentFailed);
    ui_test::click(markOf(0));
    ASSERT_TRUE(ui_test::waitFor([&] { return statusAt(0) == ChatMessageModel::Sent; }));
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(keptUnsent(customer).empty());
    EXPECT_EQ(storedAtTheShop(customer).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SendEnds, ChatScreenLeft,
                         testing::Values(SendEnd::ServerDown, SendEnd::ConnectionLostOnTheWay));

// A resend that the server answers after the customer left the chat is no longer kept as unsent:
// the chat, opened again, shows it once, as sent.
TEST_F(ChatScreen, AResendAnsweredAfterTheChatWasLeftIsShownOnceAsSent) {
    const QString customer = QStringLiteral("10000233");
    ASSERT_TRUE(sendWhileTheServerIsDown(customer, "两瓶醋"));
    ASSERT_TRUE(startChatServer());
    ASSERT_TRUE(connectionIs(ChatClient::Connected));
    chatRelay().hold(ChatRelay::Way::ToClient, "sent");
    ui_test::click(markOf(0));
    ASSERT_TRUE(ui_test::waitFor([] { return chatRelay().held() == 1; }));
    leave();
    chatRelay().release();
    EXPECT_TRUE(ui_test::waitFor([&] { return keptUnsent(customer).empty(); }));

    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(shownAsSent("两瓶醋"));
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(storedAtTheShop(customer).size(), 1u);
}

// The server stored a message but its answer was lost with the connection: the message shows
// unsent until the server's history, which names it by its uid, puts the stored copy in its place.
TEST_F(ChatScreen, AMessageWhoseAnswerWasLostIsShownOnceFromTheServer) {
    const QString customer = QStringLiteral("10000234");
    kit().setReconnectDelays(20, 160);
    ASSERT_TRUE(open(customer));
    chatRelay().hold(ChatRelay::Way::ToClient, "sent");
    type("一桶油");
    ASSERT_TRUE(ui_test::waitFor([] { return chatRelay().held() == 1; }));
    chatRelay().cut();
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1 && statusAt(0) == ChatMessageModel::SentFailed; }));
    ASSERT_TRUE(connectionIs(ChatClient::Connected));
    EXPECT_EQ(storedAtTheShop(customer).size(), 1u);

    ASSERT_TRUE(open(customer, false));
    ASSERT_TRUE(shownAsSent("一桶油"));
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(keptUnsent(customer).empty());
}

// The conversation counts as read only while it is on screen: under another tab, what comes is
// unread, here and at the server, until the chat is seen again.
TEST_F(ChatScreen, AMessageThatArrivesWhileTheChatIsUnderAnotherTabIsUnread) {
    const QString customer = QStringLiteral("10000235");
    ASSERT_TRUE(connectCustomer(customer));
    chat = new ConversationViewController;
    chat->targetId = kShop;
    auto* tabs = new TabBarController;
    tabs->setViewControllers({new NavigationController(chat), new ViewController});
    app->window()->setRootViewController(tabs);
    ASSERT_TRUE(ui_test::waitFor([&] { return chat->isVisible(); }));
    ASSERT_TRUE(chatServer().publish(kShop, customer, "在吗？"));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 1; }));
    EXPECT_EQ(kit().totalUnreadCount(), 0);

    tabs->setSelectedIndex(1);
    ASSERT_TRUE(readMarksReachedTheServer());
    ASSERT_TRUE(chatServer().publish(kShop, customer, "货到了"));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 2; }));
    EXPECT_EQ(kit().totalUnreadCount(), 1);
    // The server counts it too.
    ASSERT_TRUE(connectCustomer(customer));
    EXPECT_EQ(kit().totalUnreadCount(), 1);

    tabs->setSelectedIndex(0);
    EXPECT_EQ(kit().totalUnreadCount(), 0);
    ASSERT_TRUE(chatServer().publish(kShop, customer, "请来取"));
    ASSERT_TRUE(ui_test::waitFor([&] { return rows() == 3; }));
    EXPECT_EQ(kit().totalUnreadCount(), 0);
}

// A process that sent a message and was killed before the answer left it in the chat database,
// once, as unsent; the next start shows it with its mark.
constexpr const char* kSenderToken = "YL_CHAT_SENDER_TOKEN";
constexpr const char* kSenderRoot = "YL_CHAT_SENDER_ROOT";
const QString kKilledSender = QStringLiteral("10000236");

// The killed process: signs in, opens the chat, sends, and waits for what never comes.
void sendAndWaitToBeKilled() {
    // Nothing removes this process's own folder once it is killed.
    QDir(Paths::root()).removeRecursively();
    Paths::setRoot(qEnvironmentVariable(kSenderRoot));
    Application app;
    app.window()->makeKeyAndVisible();
    glue().connnectIMWithToken(qEnvironmentVariable(kSenderToken), {}, {});
    ASSERT_TRUE(ui_test::waitFor([] { return kit().connectionStatus() == ChatClient::Connected; }, 20000));
    auto* chat = new ConversationViewController;
    chat->targetId = kShop;
    app.window()->setRootViewController(new NavigationController(chat));
    QPlainTextEdit* input = chat->chatSessionInputBarControl()->inputTextView();
    input->setFocus();
    input->insertPlainText(QStringLiteral("晚上八点前送到"));
    QTest::keyClick(input, Qt::Key_Return);
    ui_test::waitFor([] { return false; }, 60000);
    ADD_FAILURE() << "not killed";
}

TEST(ChatScreenKilled, AMessageSentByAKilledProcessIsKeptUnsentOnceForTheNextStart) {
    if (qEnvironmentVariableIsSet(kSenderToken)) {
        sendAndWaitToBeKilled();
        return;
    }
    ASSERT_TRUE(startAFreshChatServer());
    chatRelay().hold(ChatRelay::Way::ToServer, "send");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kSenderToken, chatServer().issueToken(kKilledSender));
    environment.insert(kSenderRoot, Paths::root());
    environment.insert("VL_CHAT_HOST", QStringLiteral("127.0.0.1:%1").arg(chatRelay().port()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess sender;
    sender.setProcessEnvironment(environment);
    sender.setProcessChannelMode(QProcess::MergedChannels);
    sender.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_filter=ChatScreenKilled.AMessageSentByAKilledProcessIsKeptUnsentOnceForTheNextStart"});
    ASSERT_TRUE(sender.waitForStarted());
    // Its frame is on the way: the answer is still to come when it dies.
    const bool sent = ui_test::waitFor([] { return chatRelay().held() == 1; }, 60000);
    ::kill(pid_t(sender.processId()), SIGKILL);
    ASSERT_TRUE(sender.waitForFinished(10000));
    ASSERT_TRUE(sent) << sender.readAll().toStdString();
    EXPECT_EQ(sender.exitStatus(), QProcess::CrashExit);
    chatRelay().cut();

    reopenTheChatDatabase();
    const auto kept = IMDataBaseManager::shareInstance().getUnsentMessages(kKilledSender, 1, kShop);
    ASSERT_EQ(kept.size(), 1u);
    auto text = std::dynamic_pointer_cast<ChatTextMessage>(kept[0]->content);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->content, "晚上八点前送到");
    EXPECT_FALSE(kept[0]->messageUId.isEmpty());

    // The next start shows it, with its mark.
    auto app = std::make_unique<Application>();
    app->window()->makeKeyAndVisible();
    glue().setChatListFactory([]() -> QWidget* { return new ChatListViewController; });
    ASSERT_TRUE(connectCustomer(kKilledSender));
    auto* chat = new ConversationViewController;
    chat->targetId = kShop;
    app->window()->setRootViewController(new NavigationController(chat));
    ASSERT_TRUE(ui_test::waitFor([&] { return chat->conversationDataRepository().size() == 1; }));
    EXPECT_EQ(chat->conversationDataRepository()[0]->sentStatus, ChatMessageModel::SentFailed);
    kit().disconnect();
    ui_test::settle();
}

} // namespace
