/*
 * Checks the back-end's cursor paging for a logged-in session. Message lists and store order
 * histories both come newest first, and the last id on a page is the cursor for the next, older
 * page.
 */
#include "BackendFixture.h"

namespace {

class PagingTest : public BackendFixture {};

// Collects each row's id, keeping the reply's order.
std::vector<qint64> ids(const QJsonArray& rows) {
    std::vector<qint64> result;
    for (const QJsonValue& row : rows)
        result.push_back(row.toObject().value("id").toInteger());
    return result;
}

TEST_F(PagingTest, MessagesComeNewestFirstAndTheCursorGivesTheOlderOnes) {
    const QString session = login();
    // Cursor 0 asks for the newest: with messages 1 to 25, a page of 20 runs from 25 down to 6.
    const auto first = ids(post("/message/getMessageList.json", {{"id", 0}, {"pageSize", 20}}, session)
                               .datas.value("messageList")
                               .toArray());
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first.front(), 25);
    EXPECT_EQ(first.back(), 6);
    // Cursor 6 returns only ids below it: five rows, though ten were asked for. Cursor 1 then
    // gives nothing.
    const auto more =
        ids(post("/message/getMessageList.json", {{"id", first.back()}, {"pageSize", 10}}, session)
                .datas.value("messageList")
                .toArray());
    EXPECT_EQ(more, (std::vector<qint64>{5, 4, 3, 2, 1}));
    EXPECT_TRUE(post("/message/getMessageList.json", {{"id", 1}, {"pageSize", 10}}, session)
                    .datas.value("messageList")
                    .toArray()
                    .isEmpty());
    // Counts the ids above the cursor: 23, 24 and 25 make 3, and deleting 25 leaves 2.
    EXPECT_EQ(
        post("/message/getNewMessage.json", {{"id", 22}}, session).datas.value("newMessage").toInteger(), 3);

    EXPECT_EQ(post("/message/delMessage.json", {{"id", 25}}, session).code, "000000");
    EXPECT_EQ(
        post("/message/getNewMessage.json", {{"id", 22}}, session).datas.value("newMessage").toInteger(), 2);
}

TEST_F(PagingTest, OrderHistoriesPageByIdDescending) {
    const QString session = login();
    std::vector<qint64> placed;
    // Twelve orders, each cancelled right after it is placed.
    for (int i = 0; i < 12; ++i) {
        placed.push_back(placeStoreOrder(session));
        ASSERT_EQ(post("/v2/store/orderCancle.json", {{"orderId", placed.back()}}, session).code, "000000");
    }
    const auto first = ids(post("/v2/store/queryOrderHistory.json", {{"pageSize", 10}, {"newId", 0}}, session)
                               .datas.value("orderList")
                               .toArray());
    ASSERT_EQ(first.size(), 10u);
    // With newId 0 the first page holds the ten newest, placed[11] down to placed[2]. Cursor
    // placed[2] then leaves placed[1] and placed[0].
    EXPECT_EQ(first.front(), placed.back());
    EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend()));
    const auto more =
        ids(post("/v2/store/queryOrderHistory.json", {{"pageSize", 10}, {"newId", first.back()}}, session)
                .datas.value("orderList")
                .toArray());
    EXPECT_EQ(more, (std::vector<qint64>{placed[1], placed[0]}));
}

} // namespace
