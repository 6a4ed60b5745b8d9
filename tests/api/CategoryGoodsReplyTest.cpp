// The store tab's goods reply carries a first category's goods and its second categories: both
// lists are read from the reply's text straight into records, as the document and the mapper make
// them of the same text, and the reply around them still reaches the caller and its handling.
#include "ApiFixture.h"
#include "models/FlashPurchaseFirstModel.h"
#include "models/PFHotGoodsModel.h"

#include <QCborValue>

namespace category_goods {

// The path the test server answers; every case serves its body there.
constexpr const char* kPath = "/v2/store/queryGoodsAndSecond.json";

// Lists are kept as archived CBOR, so two record lists compare by value with EXPECT_EQ; a null
// list stays a default QCborValue.
struct CategoryGoodsOutcome {
    int successes = 0;
    int failures = 0;
    QJsonObject reply;
    QCborValue goods;
    QCborValue seconds;
    HttpError error;
};

struct CategoryGoodsCase {
    const char* name;
    const char* body;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const CategoryGoodsCase& c, std::ostream* os) {
    *os << c.name;
}

class CategoryGoodsReply : public ApiFixture, public testing::WithParamInterface<CategoryGoodsCase> {
protected:
    std::shared_ptr<CategoryGoodsOutcome> call(NetworkManager& client) {
        auto outcome = std::make_shared<CategoryGoodsOutcome>();
        client.networkerQuerySecondLevelNamesAndGoodsByShopId(
            11, 101,
            [outcome](const QJsonObject& reply, const RecordList<PFHotGoodsModel>& goods,
                      const RecordList<FlashPurchaseFirstModel>& seconds) {
                ++outcome->successes;
                outcome->reply = reply;
                outcome->goods = goods ? Records::archiveList<PFHotGoodsModel>(goods) : QCborValue();
                outcome->seconds =
                    seconds ? Records::archiveList<FlashPurchaseFirstModel>(seconds) : QCborValue();
            },
            [outcome](const HttpError& error) {
                ++outcome->failures;
                outcome->error = error;
            });
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void
        // and this one returns the outcome.
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome->successes + outcome->failures > 0; }, 5000));
        return outcome;
    }
};

TEST_P(CategoryGoodsReply, GivesBothListsAsTheDocumentAndTheMapperDo) {
    m_server.setReply(kPath, {200, "application/json", GetParam().body});
    auto client = newClient();
    const auto outcome = call(*client);
    // Every case, the refused one included, must reach the success handler exactly once.
    ASSERT_EQ(outcome->successes, 1);

    // The same body is parsed again through QJsonDocument and mapped with listFromJSON, giving the
    // reference that the callback's lists must equal archive for archive.
    const QJsonObject document = parse(GetParam().body);
    const QJsonObject datas = document.value("datas").toObject();
    EXPECT_EQ(outcome->goods, Records::archiveList<PFHotGoodsModel>(Records::listFromJSON<PFHotGoodsModel>(
                                  datas.value("goodsList").toArray())));
    EXPECT_EQ(outcome->seconds,
              Records::archiveList<FlashPurchaseFirstModel>(Records::listFromJSON<FlashPurchaseFirstModel>(
                  datas.value("secondCategoryList").toArray())));
    // Whatever else the reply holds reaches the caller.
    for (const QString& key : document.keys()) {
        // Top-level keys are compared one at a time, so a failure names the key that differs.
        if (key != "datas")
            EXPECT_EQ(outcome->reply.value(key), document.value(key)) << key.toStdString();
    }
    const QJsonObject kept = outcome->reply.value("datas").toObject();
    for (const QString& key : datas.keys()) {
        // Only array values under the two list names are exempt; a non-array under those names, as
        // in the case whose second categories are an object, must come through unchanged, as must
        // arrays under any other name.
        if (!datas.value(key).isArray() || (key != "goodsList" && key != "secondCategoryList"))
            EXPECT_EQ(kept.value(key), datas.value(key)) << key.toStdString();
    }
}

// The cases cover an element that is not an object (7), a string id, key order, a missing list, a
// list given as an object, a duplicated key, a number with a trailing dot and a reply without
// datas; whatever the document makes of each, the callback must agree with it.
INSTANTIATE_TEST_SUITE_P(
    Replies, CategoryGoodsReply,
    testing::Values(
        CategoryGoodsCase{"both lists",
                          R"({"code":"000000","message":"成功","datas":{"secondCategoryList":[
                          {"firstId":101,"secondId":201,"secondName":"饼干","displayIndex":0},
                          {"firstId":101,"secondId":202,"secondName":"薯片","type":2}],
                          "goodsList":[{"id":1,"secondId":201,"goodsName":"曲奇","goodsOutPrice":12.5},7,
                          {"id":"2","secondId":202}],"total":2}})"},
        CategoryGoodsCase{"goods first, side by side, nothing after",
                          R"({"code":"000000","datas":{"total":1,"goodsList":[{"id":1}],
                          "secondCategoryList":[{"secondId":201}]}})"},
        CategoryGoodsCase{"no second categories", R"({"code":"000000","datas":{"goodsList":[{"id":1}]}})"},
        CategoryGoodsCase{
            "second categories that are no list",
            R"({"code":"000000","datas":{"secondCategoryList":{"secondId":1},"goodsList":[]}})"},
        // Text that the fast reading leaves to the document reads the same.
        CategoryGoodsCase{"second categories given twice",
                          R"({"code":"000000","datas":{"secondCategoryList":[{"secondId":1}],"goodsList":[],
                          "secondCategoryList":[{"secondId":2},{"secondId":3}]}})"},
        CategoryGoodsCase{"lenient number",
                          R"({"code":"000000","datas":{"secondCategoryList":[{"secondId":2.}]}})"},
        CategoryGoodsCase{"refused", R"({"code":"100001","message":"无此分类"})"}));

} // namespace category_goods

// Everything in the reply but its two lists reaches the caller as the document gives it.
TEST_F(ApiFixture, TheStoreTabsGoodsReplyKeepsEverythingButItsTwoLists) {
    // Both list arrays are expected to leave the reply's datas while every other field, a nested
    // null included, remains; this top-level code still reaches the success handler, since only
    // that handler sets done.
    m_server.setReply(category_goods::kPath, {200, "application/json",
                              R"({"code":"999998","imgPrefix":"http://img.test/new/","message":"请重新登录",
                                  "datas":{"goodsList":[{"id":1}],"secondCategoryList":[{"secondId":2}],
                                  "tags":[1,{"a":null}]}})"});
    auto client = newClient();
    QJsonObject reply;
    bool done = false;
    client->networkerQuerySecondLevelNamesAndGoodsByShopId(11, 101,
                                                           [&](const QJsonObject& r,
                                                               const RecordList<PFHotGoodsModel>&,
                                                               const RecordList<FlashPurchaseFirstModel>&) {
                                                               reply = r;
                                                               done = true;
                                                           },
                                                           {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    EXPECT_EQ(reply, parse(R"({"code":"999998","imgPrefix":"http://img.test/new/","message":"请重新登录",
                                "datas":{"tags":[1,{"a":null}]}})"));
}
