// A shop's goods are read from the reply's text straight into records; the reply around them
// still reaches the caller and its handling.
#include "ApiFixture.h"
#include "models/PFHotGoodsModel.h"

#include <QStringList>

namespace {

// The client reads this reply specially: the goods list is taken from the raw text, and the rest
// of the reply is handed on as an object.
constexpr const char* kPath = "/v2/homePage/getFlowerAndCaseGoods.json";

// Records what the two callbacks received; the two counts show which of them ran.
struct GoodsOutcome {
    int successes = 0;
    int failures = 0;
    QJsonObject reply;
    RecordList<PFHotGoodsModel> goods;
    HttpError error;
};

// One reply body, together with the goods ids and the reply code the caller should receive.
struct GoodsCase {
    const char* name;
    const char* body;
    // The goods' ids in order; an empty list where none are expected.
    QStringList ids;
    const char* code;
};

void PrintTo(const GoodsCase& c, std::ostream* os) {
    *os << c.name;
}

class ShopGoodsReply : public ApiFixture, public testing::WithParamInterface<GoodsCase> {
protected:
    // The wait happens inside, so the returned outcome is settled. A timeout leaves both counts at
    // zero, which the caller's assertions then report.
    std::shared_ptr<GoodsOutcome> call(NetworkManager& client) {
        auto outcome = std::make_shared<GoodsOutcome>();
        client.networkerQueryFlowerAndCakeDataByShopId(
            21,
            [outcome](const QJsonObject& reply, const RecordList<PFHotGoodsModel>& goods) {
                ++outcome->successes;
                outcome->reply = reply;
                outcome->goods = goods;
            },
            [outcome](const HttpError& error) {
                ++outcome->failures;
                outcome->error = error;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->successes + outcome->failures > 0; }, 5000));
        return outcome;
    }
};

TEST_P(ShopGoodsReply, GivesTheReplyAndItsGoods) {
    m_server.setReply(kPath, {200, "application/json", GetParam().body});
    auto client = newClient();
    const auto outcome = call(*client);
    ASSERT_EQ(outcome->successes, 1);
    EXPECT_EQ(outcome->reply.value("code").toString(), QString::fromUtf8(GetParam().code));
    // The goods list must exist even when the reply has no goods, so the caller can iterate it
    // without a null check.
    ASSERT_TRUE(outcome->goods);
    QStringList ids;
    for (const auto& goods : *outcome->goods)
        ids << goods->onlyId;
    EXPECT_EQ(ids, GetParam().ids);
}

// The "goods" row's id is above 2^53, where a double cannot hold every integer. Reading the id
// from the text keeps all its digits. The bare element 7 is skipped, and the id "12" is read from
// a string. A reply without goods, or with an object in place of the list, gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Replies, ShopGoodsReply,
    testing::Values(
        GoodsCase{"goods",
                  R"({"code":"000000","datas":{"shopName":"花店","goodsList":[
                  {"id":9007199254740993,"goodsName":"玫瑰"},7,{"id":"12"}]}})",
                  {"9007199254740993", "12"},
                  "000000"},
        // Text that the fast reading leaves to the document reads the same.
        GoodsCase{
            "lenient number", R"({"code":"000000","datas":{"goodsList":[{"id":2.}]}})", {"2"}, "000000"},
        GoodsCase{"no goods", R"({"code":"100001","message":"无此店铺"})", {}, "100001"},
        GoodsCase{
            "goods that are no list", R"({"code":"000000","datas":{"goodsList":{"id":1}}})", {}, "000000"}));

} // namespace

// Only goodsList is removed from datas in the reply the caller gets. The code, prefix, message and
// nested values, nulls included, reach it unchanged.
TEST_F(ApiFixture, AShopsGoodsReplyKeepsEverythingButTheGoods) {
    m_server.setReply(kPath, {200, "application/json",
                              R"({"code":"999998","imgPrefix":"http://img.test/new/","message":"请重新登录",
                                  "datas":{"shopName":"花店","goodsList":[{"id":1}],"tags":[1,{"a":null}]}})"});
    auto client = newClient();
    QJsonObject reply;
    bool done = false;
    client->networkerQueryFlowerAndCakeDataByShopId(
        21,
        [&](const QJsonObject& r, const RecordList<PFHotGoodsModel>&) {
            reply = r;
            done = true;
        },
        {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(reply, parse(R"({"code":"999998","imgPrefix":"http://img.test/new/","message":"请重新登录",
                                "datas":{"shopName":"花店","tags":[1,{"a":null}]}})"));
}

TEST_F(ApiFixture, AShopsGoodsReplyThatIsNoJsonFails) {
    // The bodies are an object with an unclosed brace, HTML, and an object followed by other text.
    // Each must fail with a Decode error rather than succeed with partial data.
    for (const char* body : {R"({"code":"000000","datas":{"goodsList":[{"id":1}]})", "<html>", "{} x"}) {
        SCOPED_TRACE(body);
        m_server.setReply(kPath, {200, "application/json", body});
        // A new client is made for each body, so no state from an earlier body can affect the
        // next.
        auto client = newClient();
        auto outcome = std::make_shared<Outcome>();
        client->networkerQueryFlowerAndCakeDataByShopId(
            21, [outcome](const QJsonObject&, const RecordList<PFHotGoodsModel>&) { ++outcome->successes; },
            fail(outcome));
        ASSERT_TRUE(waitFor(*outcome));
        EXPECT_EQ(outcome->failures, 1);
        EXPECT_EQ(outcome->error.kind, HttpError::Kind::Decode);
    }
}
