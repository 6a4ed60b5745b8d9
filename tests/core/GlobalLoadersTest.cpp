/*
 * Tests Global's network loaders against the shared test server, which records each request and
 * answers each path with a set envelope code and data, or with a raw reply. Each test first sets
 * its replies, the login state and the cached user, then creates Global::sharedInstance. When the
 * test is logged in, that creation alone starts the city and address requests. Tests then turn the
 * Qt event loop until the replies have landed, and check what was sent and what Global, the cache
 * and the notifications hold. Resetting the singleton on both sides of a test keeps one test's
 * Global from answering another's.
 */
#include "api/NetworkManager.h"
#include "core/CacheManager.h"
#include "core/Global.h"
#include "core/UserDefaultsKeys.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/HeldReplies.h"
#include "support/SharedApiServer.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const std::string kAreas = "/homePage/findCityArea.json";
const std::string kAddresses = "/customer/queryCustomerAddressList.json";
const std::string kCounties = "/v2/homePage/queryAllOpenArea.json";
const std::string kDistricts = "/v2/homePage/queryAllOpenDistrict.json";
const std::string kNewMessage = "/message/getNewMessage.json";

// Builds a QJsonObject from key and value pairs in order, so a key given twice keeps its later
// value.
QJsonObject object(std::initializer_list<std::pair<QString, QJsonValue>> entries) {
    QJsonObject made;
    for (const auto& [key, value] : entries)
        made.insert(key, value);
    return made;
}

class GlobalLoadersTest : public testing::Test {
protected:
    void SetUp() override {
        // Clears recorded requests so that requestsTo and waitForRequests count only this test's
        // traffic.
        server().clearRequests();
        // Resetting here means the Global a test creates reads the defaults and cache that the
        // test has just written.
        Global::resetSharedInstance();
    }
    void TearDown() override {
        // Replies still on their way must not reach the next test's state.
        QTest::qWait(0);
        Global::resetSharedInstance();
    }

    static TestServer& server() { return sharedApiServer(); }

    // Must run before Global::sharedInstance, since the user is taken from the cache while the
    // login state says logged in.
    static void logIn(const std::shared_ptr<VLUser>& user) {
        UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
        CacheManager::sharedInstance().setUserCache(user);
    }

    // Each user starts with an empty address list, so tests can check both its size and whether
    // the same list object was kept.
    static std::shared_ptr<VLUser> someUser(qint64 id) {
        auto user = std::make_shared<VLUser>();
        user->userId = id;
        user->addressList = makeRecordList<VLAddress>();
        return user;
    }
};

// With no login by this test, neither loader may send a request; the 50 ms wait gives a wrongly
// sent request time to be recorded.
TEST_F(GlobalLoadersTest, LoggedOutSendsNothing) {
    Global& global = Global::sharedInstance();
    global.loadCurrentCityData();
    global.loadNewMessage();
    QTest::qWait(50);
    EXPECT_TRUE(server().requestsTo(kAreas).empty());
    EXPECT_TRUE(server().requestsTo(kAddresses).empty());
    EXPECT_TRUE(server().requestsTo(kNewMessage).empty());
}

TEST_F(GlobalLoadersTest, CityDataFillsCountiesAndTheUsersAddresses) {
    server().setEnvelope(
        kAreas, "000000",
        object({{"AreaList", QJsonArray{object({{"cityId", "000100020003"}, {"name", "东城"}}),
                                        object({{"cityId", "000100020004"}, {"name", "西城"}})}}}));
    server().setEnvelope(
        kAddresses, "000000",
        object({{"addressList", QJsonArray{object({{"id", 11}, {"detailAddress", "1号楼"}})}}}));
    logIn(someUser(7));
    // The county id 000100020003 minus its last four digits gives 00010002, which is the cityId
    // both requests must carry and the pid every loaded county gets.
    UserDefaults::standardUserDefaults().setString(kUDKeyCurrentCountyId, QStringLiteral("000100020003"));

    Global& global = Global::sharedInstance(); // loads the city data as it is made
    ASSERT_TRUE(global.user);
    const auto addresses = global.user->addressList;
    // Waits for both replies, because they can land in either order.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return global.currentCounties->size() == 2 && addresses->size() == 1; }));

    EXPECT_EQ(server().requestsTo(kAreas).front().json().value("cityId").toString(),
              QStringLiteral("00010002"));
    EXPECT_EQ(server().requestsTo(kAddresses).front().json().value("cityId").toString(),
              QStringLiteral("00010002"));
    EXPECT_EQ(global.currentCounties->at(1)->name, QStringLiteral("西城"));
    EXPECT_EQ(global.currentCounties->at(0)->pid, QStringLiteral("00010002"));
    // Changed in place, and stored for the next start.
    EXPECT_EQ(global.user->addressList, addresses);
    const auto cached = CacheManager::sharedInstance().getUserCache();
    ASSERT_TRUE(cached && cached->addressList);
    ASSERT_EQ(cached->addressList->size(), 1);
    EXPECT_EQ(cached->addressList->first()->detailAddress, QStringLiteral("1号楼"));
}

// The area reply carries a non-success code and the address reply an HTTP 500, so entries added by
// hand before the replies must survive both.
TEST_F(GlobalLoadersTest, FailedCityDataChangesNothing) {
    server().setEnvelope(kAreas, "000001");
    TestServer::Reply down;
    down.status = 500;
    server().setReply(kAddresses, down);
    logIn(someUser(7));
    Global& global = Global::sharedInstance();
    global.currentCounties->append(std::make_shared<VLCity>());
    global.user->addressList->append(std::make_shared<VLAddress>());
    // The 50 ms after the address request lets both failing replies be handled before the sizes
    // are checked.
    ASSERT_TRUE(server().waitForRequests(1, kAddresses));
    QTest::qWait(50);
    EXPECT_EQ(global.currentCounties->size(), 1);
    EXPECT_EQ(global.user->addressList->size(), 1);
}

TEST_F(GlobalLoadersTest, AddressReplyAfterTheCustomerChangedIsDropped) {
    TestServer::Reply slow;
    slow.body = R"({"code":"000000","datas":{"addressList":[{"id":1}]}})";
    // Delays the address reply by 200 ms so the customer can change before it lands; the 400 ms
    // wait below covers that delay.
    slow.delayMs = 200;
    server().setReply(kAddresses, slow);
    server().setEnvelope(kAreas, "000000", object({{"AreaList", QJsonArray{}}}));
    const auto first = someUser(1);
    logIn(first);
    Global& global = Global::sharedInstance();
    const auto firstRestored = global.user;
    ASSERT_TRUE(firstRestored);

    // Another customer logs in while the first one's reply is on its way.
    const auto second = someUser(2);
    global.user = second;
    CacheManager::sharedInstance().setUserCache(second);
    ASSERT_TRUE(server().waitForRequests(1, kAddresses));
    QTest::qWait(400);

    // The reply was asked for customer 1 but arrives after customer 2 took over, so it fills
    // neither user's list nor the cached user.
    EXPECT_TRUE(firstRestored->addressList->isEmpty());
    EXPECT_TRUE(second->addressList->isEmpty());
    EXPECT_EQ(CacheManager::sharedInstance().getUserCache()->userId, 2);
    EXPECT_TRUE(CacheManager::sharedInstance().getUserCache()->addressList->isEmpty());
}

// name labels the instantiated test, key is the list's field in the reply data, and district
// chooses which loader runs.
struct ListCase {
    const char* name;
    std::string path;
    const char* key;
    bool district;
};

class OpenListLoaderTest : public GlobalLoadersTest, public testing::WithParamInterface<ListCase> {
protected:
    void load(std::function<void()> completion) {
        if (GetParam().district)
            Global::sharedInstance().loadAllOpenDistrictListCompletion(std::move(completion));
        else
            Global::sharedInstance().loadAllOpenCountyListCompletion(std::move(completion));
    }
    // Returns -1 when nothing is cached, which tells "never stored" apart from an empty list
    // stored as 0.
    static qsizetype cachedCount() {
        if (GetParam().district) {
            const auto list = CacheManager::sharedInstance().getAllOpenDistrictList();
            return list ? list->size() : -1;
        }
        const auto list = CacheManager::sharedInstance().getAllOpenCountyList();
        return list ? list->size() : -1;
    }
};

TEST_P(OpenListLoaderTest, StoresTheListThenCompletes) {
    server().setEnvelope(
        GetParam().path, "000000",
        object({{QString::fromLatin1(GetParam().key), QJsonArray{object({{"name", "a"}}), object({})}}}));
    bool completed = false;
    load([&] { completed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }));
    EXPECT_EQ(cachedCount(), 2);
}

// A success reply without the list field still stores an empty list and calls the completion.
TEST_P(OpenListLoaderTest, MissingListStoresAnEmptyOne) {
    server().setEnvelope(GetParam().path, "000000", QJsonObject());
    bool completed = false;
    load([&] { completed = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return completed; }));
    EXPECT_EQ(cachedCount(), 0);
}

TEST_P(OpenListLoaderTest, OtherCodeStoresNothingAndDoesNotComplete) {
    server().setEnvelope(GetParam().path, "000002");
    // Clears requests made by earlier setup, so the counts of 1 and 2 below count only these two
    // loads.
    server().clearRequests();
    bool completed = false;
    load([&] { completed = true; });
    ASSERT_TRUE(server().waitForRequests(1, GetParam().path));
    QTest::qWait(50);
    EXPECT_FALSE(completed);
    EXPECT_EQ(cachedCount(), -1);
    // A null completion must not stop the request from being sent, which the second recorded
    // request shows.
    load(nullptr); // no completion given: nothing to call
    ASSERT_TRUE(server().waitForRequests(2, GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(Lists, OpenListLoaderTest,
                         testing::Values(ListCase{"Counties", kCounties, "areaList", false},
                                         ListCase{"Districts", kDistricts, "districtList", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalLoadersTest, NewMessageCountIsPostedWhileLoggedIn) {
    server().setEnvelope(kNewMessage, "000000", object({{"newMessage", 5}}));
    // The area and address loads started by Global get a failing code here, so they do not change
    // the state this test checks.
    server().setEnvelope(kAreas, "000001");
    server().setEnvelope(kAddresses, "000001");
    logIn(someUser(3));
    // The stored last message id goes out as the request's "id", here 12.
    UserDefaults::standardUserDefaults().setInteger(kUDKeyLastMessageID, 12);
    QObject owner;
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("kPostMessageStateNotification"), &owner,
                                                    [&](const Notification&) { ++posted; });
    Global& global = Global::sharedInstance();
    global.loadNewMessage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return posted == 1; }));
    EXPECT_EQ(global.newMessageCount, 5);
    EXPECT_EQ(server().requestsTo(kNewMessage).back().json().value("id").toInt(), 12);

    // A non-success code leaves the earlier count of 5 and posts no second notification, even
    // though the reply carries 9.
    server().setEnvelope(kNewMessage, "000001", object({{"newMessage", 9}}));
    global.loadNewMessage();
    ASSERT_TRUE(server().waitForRequests(2, kNewMessage));
    QTest::qWait(50);
    EXPECT_EQ(global.newMessageCount, 5);
    EXPECT_EQ(posted, 1);
}

// A count asked for one customer is no one else's: not the next customer's, and not the device's
// once that customer has logged out.
TEST_F(GlobalLoadersTest, ANewMessageCountForACustomerWhoLeftIsDropped) {
    server().setEnvelope(kAreas, "000001");
    server().setEnvelope(kAddresses, "000001");
    logIn(someUser(3));
    QObject owner;
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(QStringLiteral("kPostMessageStateNotification"), &owner,
                                                    [&](const Notification&) { ++posted; });
    Global& global = Global::sharedInstance();
    // Holds each new-message reply until answer is called, so the test controls when each one
    // lands relative to user changes.
    HeldReplies counts(server(), kNewMessage);

    global.loadNewMessage();
    ASSERT_TRUE(counts.waitForHeld(1));
    // The user changes while reply 0 is held, so its count of 5 belongs to someone else by the
    // time it lands.
    global.user = someUser(4);
    counts.answer(0, "000000", object({{"newMessage", 5}}));

    global.loadNewMessage();
    ASSERT_TRUE(counts.waitForHeld(2));
    // Logging out while reply 1 is held means its count of 6 comes after the customer has gone.
    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogout);
    counts.answer(1, "000000", object({{"newMessage", 6}}));

    // Waits until no request is pending, then turns the loop once more so that any late handler
    // would already have changed the count.
    ASSERT_TRUE(QTest::qWaitFor([] { return NetworkManager::sharedInstance().pendingRequests() == 0; }));
    QTest::qWait(20);
    EXPECT_EQ(global.newMessageCount, 0);
    EXPECT_EQ(posted, 0);
}

TEST_F(GlobalLoadersTest, SessionEndedByTheServerLeavesNoUser) {
    server().setEnvelope(kAreas, "000001");
    // The address code 999998 makes Global drop the user, write the logged-out state and clear the
    // cached user.
    server().setEnvelope(kAddresses, "999998");
    logIn(someUser(3));
    Global& global = Global::sharedInstance();
    ASSERT_TRUE(global.user);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !global.user; }));
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(kUDUserLoginState), kUserDefaultStateLogout);
    EXPECT_EQ(CacheManager::sharedInstance().getUserCache(), nullptr);
}

} // namespace
