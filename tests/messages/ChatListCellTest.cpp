/*
 * Tests how ChatListCell::showInfoWithModel fills its labels from a conversation model: the unread
 * badge, the received time against a fixed clock, the name taken from the contacts or the id, the
 * latest message text, and the portrait. ChatListCell::setClock pins "now" in SetUp and clears it
 * in TearDown, so the date cases do not depend on the real time.
 */
#include "messages/ChatListCell.h"

#include "MessagesFixture.h"
#include "platform/Images.h"
#include "platform/chat/ChatImageMessage.h"
#include "platform/chat/ChatPortraitView.h"
#include "platform/chat/ChatTextMessage.h"

#include <QLabel>

namespace {

using namespace messages_test;

// Serves both as the cell's clock and as each conversation's default received time.
const QDateTime kNow(QDate(2026, 12, 12), QTime(15, 0));

ChatConversationModelPtr conversation(const QString& target, int unread) {
    auto model = std::make_shared<ChatConversationModel>();
    model->targetId = target;
    model->unreadMessageCount = unread;
    model->conversationModelType = ChatConversationModel::Customization;
    model->receivedTime = kNow.toMSecsSinceEpoch();
    model->lastestMessage = std::make_shared<ChatTextMessage>(QStringLiteral("欢迎光临"));
    return model;
}

class ChatListCellTest : public testing::Test {
protected:
    void SetUp() override {
        chatServer();
        ChatListCell::setClock([] { return kNow; });
        cell.resize(375, 60);
    }
    // The fixed clock is cleared so it does not carry over into other tests.
    void TearDown() override { ChatListCell::setClock(nullptr); }

    ChatListCell cell;
};

struct BadgeCase {
    int unread;
    const char* text;
};

class Badge : public ChatListCellTest, public testing::WithParamInterface<BadgeCase> {};

TEST_P(Badge, ShowsTheUnreadCountUpTo99) {
    cell.showInfoWithModel(conversation(kShop, GetParam().unread), nullptr);
    EXPECT_EQ(cell.labelBadge->text(), GetParam().text);
    // The badge hides only at zero unread.
    EXPECT_EQ(cell.labelBadge->isHidden(), GetParam().unread == 0);
}

// Up to 99 the count shows as is; 100 and anything above show as "99+".
INSTANTIATE_TEST_SUITE_P(Counts, Badge,
                         testing::Values(BadgeCase{0, ""}, BadgeCase{7, "7"}, BadgeCase{99, "99"},
                                         BadgeCase{100, "99+"}, BadgeCase{250, "99+"}));

struct TimeCase {
    QDateTime received;
    const char* shown;
};

class ReceivedTime : public ChatListCellTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(ReceivedTime, ShowsTheTimeTodayAndTheDayBefore) {
    auto model = conversation(kShop, 0);
    // Milliseconds past the second are cut, not rounded.
    model->receivedTime = GetParam().received.toMSecsSinceEpoch() + 999;
    cell.showInfoWithModel(model, nullptr);
    EXPECT_EQ(cell.labelTime->text(), GetParam().shown);
}

// The cut matters at the day edge: 23:59:59 plus 999 ms on the 11th, if rounded, would become
// 00:00 on the 12th and show a time; cut, it stays on the 11th and shows the date. A day other
// than today shows as a date, even a year back.
INSTANTIATE_TEST_SUITE_P(Days, ReceivedTime,
                         testing::Values(TimeCase{QDateTime(QDate(2026, 12, 12), QTime(9, 5)), "09:05"},
                                         TimeCase{QDateTime(QDate(2026, 12, 12), QTime(0, 0)), "00:00"},
                                         TimeCase{QDateTime(QDate(2026, 12, 11), QTime(23, 59, 59)),
                                                  "2026-12-11"},
                                         TimeCase{QDateTime(QDate(2025, 3, 4), QTime(9, 5)), "2025-03-04"}));

TEST_F(ChatListCellTest, NamesTheStoreFromTheContactsAndDescribesPicturesBySender) {
    storeTheShopContact();
    kit().setCurrentUserInfo(std::make_shared<ChatUserInfo>(kCustomer, "张三", ""));
    auto model = conversation(kShop, 1);
    cell.showInfoWithModel(model, nullptr);
    EXPECT_EQ(cell.labelName->text(), kShopName);
    EXPECT_EQ(cell.labelContent->text(), "欢迎光临");

    // A picture from the shop names the shop from the contacts; the same picture from the customer
    // shows only "[图片]".
    model->lastestMessage = std::make_shared<ChatImageMessage>();
    model->senderUserId = kShop;
    cell.showInfoWithModel(model, nullptr);
    EXPECT_EQ(cell.labelContent->text(), "来自\"桐泾花园便利店\"的图片消息，点击查看");

    model->senderUserId = kCustomer;
    cell.showInfoWithModel(model, nullptr);
    EXPECT_EQ(cell.labelContent->text(), "[图片]");
    // The current user is cleared so later tests start without one.
    kit().setCurrentUserInfo(nullptr);
}

TEST_F(ChatListCellTest, AnUnknownPartnerShowsItsIdAndTheDefaultPortrait) {
    cell.showInfoWithModel(conversation("12", 0), nullptr);
    EXPECT_EQ(cell.labelName->text(), "12");
    // The default portrait is drawn at 40×40, and a radius of 20, half its side, makes it round.
    EXPECT_EQ(cell.imageViewAvatar->pixmap().toImage(),
              imageNamed("chat_moren_yonghu", QSize(40, 40)).toImage());
    EXPECT_EQ(cell.imageViewAvatar->cornerRadius(), 20);
}

} // namespace
