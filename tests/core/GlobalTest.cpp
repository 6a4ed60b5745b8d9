#include "core/Global.h"

#include "core/CacheManager.h"
#include "core/Common.h"
#include "core/UserDefaultsKeys.h"
#include "platform/UserDefaults.h"
#include "support/SharedApiServer.h"

#include <gtest/gtest.h>

namespace {

class GlobalTest : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer();
        Global::resetSharedInstance();
    }
    void TearDown() override { Global::resetSharedInstance(); }

    static std::shared_ptr<PFHotGoodsModel> goods(const QString& shopId, const QString& onlyId) {
        auto item = std::make_shared<PFHotGoodsModel>();
        item->shopId = shopId;
        item->onlyId = onlyId;
        item->count = 1;
        return item;
    }

    static void addToCart(std::initializer_list<std::shared_ptr<PFHotGoodsModel>> items) {
        auto shopGoods = makeRecordList<PFHotGoodsModel>();
        for (const auto& item : items)
            shopGoods->append(item);
        Global::sharedInstance().shoppingCartDataArr->append(shopGoods);
    }
};

struct PhoneCase {
    const char* number;
    bool accepted;
};

class PhoneNumberTest : public testing::TestWithParam<PhoneCase> {};

TEST_P(PhoneNumberTest, MatchesMobileNumbersOnly) {
    const PhoneCase& c = GetParam();
    EXPECT_EQ(Global::checkPhoneNumber(QString::fromUtf8(c.number)), c.accepted) << c.number;
    EXPECT_EQ(Common::sharedInstance().checkPhoneNumber(QString::fromUtf8(c.number)), c.accepted) << c.number;
}

INSTANTIATE_TEST_SUITE_P(Numbers, PhoneNumberTest,
                         testing::Values(PhoneCase{"13812345678", true}, PhoneCase{"18012345678", true},
                                         PhoneCase{"18912345678", true}, PhoneCase{"15012345678", true},
                                         PhoneCase{"15912345678", true}, PhoneCase{"17712345678", true},
                                         PhoneCase{"14812345678", false}, PhoneCase{"15412345678", false},
                                         PhoneCase{"17412345678", false}, PhoneCase{"1381234567", false},
                                         PhoneCase{"138123456789", false}, PhoneCase{"+8613812345678", false},
                                         // A comma once slipped through as the third character.
                                         PhoneCase{"18,12345678", false}, PhoneCase{"15,12345678", false},
                                         PhoneCase{"13812345678\n", false}, PhoneCase{"1381234567a", false},
                                         PhoneCase{"", false}));

TEST(PhoneNumberMissingTest, NullTextIsRejected) {
    EXPECT_FALSE(Global::checkPhoneNumber(QString()));
}

TEST_F(GlobalTest, FirstLaunchWritesDefaultsOnlyWhenMissing) {
    auto& defaults = UserDefaults::standardUserDefaults();
    Global::sharedInstance();
    EXPECT_TRUE(defaults.hasKey(kUDKeyLastMessageID));
    EXPECT_EQ(defaults.integerForKey(kUDKeyLastMessageID), 0);
    EXPECT_EQ(defaults.stringForKey(kUDKeyCurrentCountyId), QStringLiteral("000100020001"));

    defaults.setInteger(kUDKeyLastMessageID, 42);
    defaults.setString(kUDKeyCurrentCountyId, QStringLiteral("000200030004"));
    Global::resetSharedInstance();
    Global::sharedInstance();
    EXPECT_EQ(defaults.integerForKey(kUDKeyLastMessageID), 42);
    EXPECT_EQ(defaults.stringForKey(kUDKeyCurrentCountyId), QStringLiteral("000200030004"));
}

TEST_F(GlobalTest, UserComesFromTheCacheOnlyWhileLoggedIn) {
    auto cached = std::make_shared<VLUser>();
    cached->userId = 7;
    cached->name = QStringLiteral("王");
    ASSERT_TRUE(CacheManager::sharedInstance().setUserCache(cached));

    EXPECT_EQ(Global::sharedInstance().user, nullptr);

    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogin);
    Global::resetSharedInstance();
    ASSERT_NE(Global::sharedInstance().user, nullptr);
    EXPECT_EQ(Global::sharedInstance().user->userId, 7);

    UserDefaults::standardUserDefaults().setString(kUDUserLoginState, kUserDefaultStateLogout);
    Global::resetSharedInstance();
    EXPECT_EQ(Global::sharedInstance().user, nullptr);
}

TEST_F(GlobalTest, StartsWithEmptyListsAndNoJump) {
    Global& global = Global::sharedInstance();
    ASSERT_TRUE(global.serviceDateArr && global.shopDataArr && global.shoppingCartDataArr &&
                global.currentCounties);
    EXPECT_TRUE(global.shoppingCartDataArr->isEmpty());
    EXPECT_TRUE(global.shopDataArr->isEmpty());
    EXPECT_TRUE(global.currentCounties->isEmpty());
    EXPECT_EQ(global.newMessageCount, 0);
    EXPECT_EQ(global.gotoOrderVCSate, 0);
    EXPECT_TRUE(global.rootTabBarController.isNull());
}

TEST_F(GlobalTest, CartLookUpReturnsTheCartsOwnRecord) {
    const auto held = goods(QStringLiteral("5"), QStringLiteral("a"));
    addToCart({goods(QStringLiteral("3"), QStringLiteral("a"))});
    addToCart({goods(QStringLiteral("5"), QStringLiteral("b")), held});
    Global& global = Global::sharedInstance();

    // Another record of the same goods finds the one in the cart.
    EXPECT_EQ(global.isExistTheGoodObject(*goods(QStringLiteral("5"), QStringLiteral("a"))), held);
    EXPECT_EQ(global.isExistTheGoodObject(*goods(QStringLiteral("5"), QStringLiteral("c"))), nullptr);
    EXPECT_EQ(global.isExistTheGoodObject(*goods(QStringLiteral("9"), QStringLiteral("a"))), nullptr);
    EXPECT_TRUE(global.isExistShopWithModel(*goods(QStringLiteral("3"), QStringLiteral("zz"))));
    EXPECT_FALSE(global.isExistShopWithModel(*goods(QStringLiteral("9"), QStringLiteral("a"))));
}

TEST_F(GlobalTest, EmptyCartHasNoShop) {
    EXPECT_FALSE(
        Global::sharedInstance().isExistShopWithModel(*goods(QStringLiteral("3"), QStringLiteral("a"))));
    EXPECT_EQ(Global::sharedInstance().isExistTheGoodObject(*goods(QStringLiteral("3"), QStringLiteral("a"))),
              nullptr);
}

struct KeptStore {
    const char* name;
    // The community the store was kept for; nullptr: not said, as an older version kept it.
    const char* keptFor;
    bool keptAtStart;
};

class StoreAtStart : public GlobalTest, public testing::WithParamInterface<KeptStore> {};

// A profile whose chosen community is not the one its store serves (a community chosen whose
// store then failed, in a version that kept such a choice) starts without that store: no tab may
// sell from it under the other community's name. The home tab asks for the community's own store.
TEST_P(StoreAtStart, IsKeptOnlyForTheChosenCommunity) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kSelectdCommunityId, QStringLiteral("104"));
    defaults.setString(kSelectdCommunityName, QStringLiteral("金鸡湖苑"));
    defaults.setString(kFPShopId, QStringLiteral("11"));
    if (GetParam().keptFor)
        defaults.setString(kFPShopCommunityId, QString::fromUtf8(GetParam().keptFor));
    auto store = std::make_shared<HomeViewCakeFlowerModel>();
    store->storeId = QStringLiteral("11");
    store->startTime = QStringLiteral("08:00");
    CacheManager& cache = CacheManager::sharedInstance();
    ASSERT_TRUE(cache.savePFShopInformation(store));
    auto hot = makeRecordList<PFHotGoodsModel>();
    hot->append(goods(QStringLiteral("11"), QStringLiteral("a")));
    ASSERT_TRUE(cache.homeViewHotSaleGoodsData(hot));
    Global::resetSharedInstance();

    Global::sharedInstance();

    const bool kept = GetParam().keptAtStart;
    EXPECT_EQ(defaults.hasKey(kFPShopId), kept);
    EXPECT_EQ(cache.getPFShopInformation() != nullptr, kept);
    const auto hotGoods = cache.getHomeViewHotSalesData();
    EXPECT_EQ(hotGoods && !hotGoods->isEmpty(), kept);
    EXPECT_EQ(defaults.stringForKey(kSelectdCommunityName), QStringLiteral("金鸡湖苑"));
}

INSTANTIATE_TEST_SUITE_P(Profiles, StoreAtStart,
                         testing::Values(KeptStore{"ForTheChosenCommunity", "104", true},
                                         KeptStore{"ForAnotherCommunity", "101", false},
                                         KeptStore{"WithoutItsCommunity", nullptr, false}),
                         [](const testing::TestParamInfo<KeptStore>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GlobalTest, AStoreIsKeptOnlyForTheCommunityChosenNow) {
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kSelectdCommunityId, QStringLiteral("102"));
    auto store = std::make_shared<HomeViewCakeFlowerModel>();
    store->storeId = QStringLiteral("11");

    EXPECT_FALSE(Global::keepCommunityStore(store, QStringLiteral("101")));
    EXPECT_FALSE(defaults.hasKey(kFPShopId));
    EXPECT_EQ(CacheManager::sharedInstance().getPFShopInformation(), nullptr);

    store->storeId = QStringLiteral("12");
    EXPECT_TRUE(Global::keepCommunityStore(store, QStringLiteral("102")));
    EXPECT_EQ(defaults.stringForKey(kFPShopId), QStringLiteral("12"));
    EXPECT_EQ(defaults.stringForKey(kFPShopCommunityId), QStringLiteral("102"));
    EXPECT_EQ(CacheManager::sharedInstance().getPFShopInformation()->storeId, QStringLiteral("12"));
}

TEST(CommonTest, BarBackgroundCoversTheBarAndKeepsAlpha) {
    const QImage bar =
        Common::sharedInstance().navigationBarBackgroundWithTintColor(QColor(0x23, 0x27, 0x30, 128));
    EXPECT_EQ(bar.deviceIndependentSize().toSize(), QSize(375, 64));
    EXPECT_TRUE(bar.hasAlphaChannel());
    const QImage square = Common::sharedInstance().imageWithColor(QColor(255, 0, 0, 10), QSizeF(10, 20));
    EXPECT_EQ(square.deviceIndependentSize().toSize(), QSize(10, 20));
    EXPECT_EQ(square.pixelColor(0, 0).alpha(), 255);
}

} // namespace
