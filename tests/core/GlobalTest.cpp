#include "core/Global.h"

#include "core/CacheManager.h"
#include "core/Common.h"
#include "core/UserDefaultsKeys.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "support/DiskRefusesLargeFiles.h"
#include "support/KeptCommunity.h"
#include "support/SharedApiServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

class GlobalTest : public testing::Test {
protected:
    void SetUp() override {
        sharedApiServer();
        Global::resetSharedInstance();
    }
    void TearDown() override {
        Global::setKeepStepObserver({});
        Global::resetSharedInstance();
    }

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
    // The store the archive holds, beside "FPShopId" 11.
    const char* archived;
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
    store->storeId = QString::fromUtf8(GetParam().archived);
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
                         testing::Values(KeptStore{"ForTheChosenCommunity", "104", "11", true},
                                         KeptStore{"ForAnotherCommunity", "101", "11", false},
                                         KeptStore{"WithoutItsCommunity", nullptr, "11", false},
                                         // The store tab would sell from store 11 with the hours
                                         // and notice of 12, and the home tab show 12's goods.
                                         KeptStore{"WithAnotherStoresRecord", "104", "12", false}),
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

// ---- The chosen community, its county and its store on disk

constexpr KeptCommunity kBefore{"000100020001", "102", "三香新村", "旧公告", "12", "三香新村生活超市"};
constexpr KeptCommunity kAfter{"000100020002", "103", "星湖花园", "湖景社区", "13", "星湖24小时便利店"};

QStringList stagedFiles() {
    return QDir(Paths::caches()).entryList({QStringLiteral("*.staged")}, QDir::Files);
}

// What a start finds on disk: one whole choice, and nothing left half-moved. Files staged before
// the settings named them may stay until the next choice, which leaves none behind.
void expectOnDisk(const KeptCommunity& kept, const KeptCommunity& next) {
    startAgainOnTheSameFiles();
    expectKeptCommunity(kept);
    ASSERT_TRUE(keepCommunity(next));
    expectKeptCommunity(next);
    EXPECT_EQ(stagedFiles(), QStringList());
}

QByteArray settingsOnDisk() {
    QFile file(UserDefaults::standardUserDefaults().filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The chat token kept beside the choice before: long enough that a disk with a few KiB of room
// cuts the settings file inside it.
const QString kLongChatToken(4096, QChar(u't'));

void keepTheChoiceBeforeBesideTheChatToken() {
    ASSERT_TRUE(keepCommunity(kBefore));
    UserDefaults::standardUserDefaults().setString(kIMToken, kLongChatToken);
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
}

// The last step before the settings naming a choice are written.
const QString kLastStaged = QStringLiteral("staged county");
// Room for the lock beside the settings file, and for a part of the file only.
constexpr rlim_t kRoomForPartOfTheSettings = 2048;

constexpr const char* kEndAtStep = "YL_KEEPING_ENDS_AT";
constexpr const char* kEndingRoot = "YL_KEEPING_ROOT";
constexpr const char* kSettingsRoom = "YL_KEEPING_SETTINGS_ROOM";
// The moment after keeping has returned, before the event loop turns again.
constexpr const char* kReturned = "returned";

struct EndedKeeping {
    const char* name;
    const char* step;
    bool newChoiceKept;
    // The room the disk leaves for the settings once the archives are staged; -1: all they need.
    long long settingsRoom = -1;
};

void PrintTo(const EndedKeeping& c, std::ostream* os) {
    *os << c.name;
}

class ProcessEndedWhileKeeping : public GlobalTest, public testing::WithParamInterface<EndedKeeping> {
protected:
    // In the child: keep kAfter on the parent's files and die by SIGKILL at the step.
    static void keepAndDie() {
        Paths::setRoot(qEnvironmentVariable(kEndingRoot));
        const QString step = qEnvironmentVariable(kEndAtStep);
        const long long room = qEnvironmentVariable(kSettingsRoom).toLongLong();
        std::optional<DiskRefusesLargeFiles> refusing;
        Global::setKeepStepObserver([&](const QString& done) {
            if (done == kLastStaged && room >= 0)
                refusing.emplace(rlim_t(room));
            if (done == step)
                ::kill(::getpid(), SIGKILL);
        });
        EXPECT_EQ(keepCommunity(kAfter), room < 0);
        if (step == QLatin1String(kReturned))
            ::kill(::getpid(), SIGKILL);
        ADD_FAILURE() << "the process outlived the step " << step.toStdString();
    }
};

// A kill at any moment of a community choice leaves on disk the community, county and store
// chosen before, or the new ones: never a community with another's store or county. The child is
// this test in another process, killed at the step.
TEST_P(ProcessEndedWhileKeeping, LeavesTheChoiceBeforeOrTheNewOne) {
    if (qEnvironmentVariableIsSet(kEndAtStep))
        return keepAndDie();

    keepTheChoiceBeforeBesideTheChatToken();
    Global::resetSharedInstance();

    // The killed child cannot remove the folders it made: they go in one of ours.
    const QTemporaryDir childTemporaryFolder;
    ASSERT_TRUE(childTemporaryFolder.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), childTemporaryFolder.path());
    environment.insert(kEndAtStep, GetParam().step);
    environment.insert(kEndingRoot, Paths::root());
    environment.insert(kSettingsRoom, QString::number(GetParam().settingsRoom));
    const testing::TestInfo* self = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(self->test_suite_name(), self->name())});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << output;
    ASSERT_EQ(output.find("Failure"), std::string::npos) << output;

    if (GetParam().newChoiceKept)
        expectOnDisk(kAfter, kBefore);
    else
        expectOnDisk(kBefore, kAfter);
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(kIMToken), kLongChatToken);
}

INSTANTIATE_TEST_SUITE_P(Steps, ProcessEndedWhileKeeping,
                         testing::Values(EndedKeeping{"AfterTheStoreWasWritten", "staged store", false},
                                         EndedKeeping{"AfterTheCountyWasWritten", "staged county", false},
                                         EndedKeeping{"AfterTheSettingsWereWritten", "committed", true},
                                         EndedKeeping{"AfterTheArchivesWereMoved", "installed", true},
                                         EndedKeeping{"AfterKeepingReturned", kReturned, true},
                                         // The choice was refused: it must not be what the
                                         // next start finds.
                                         EndedKeeping{"AfterTheSettingsWereCutShort", kReturned, false,
                                                      kRoomForPartOfTheSettings}),
                         [](const testing::TestParamInfo<EndedKeeping>& info) {
                             return std::string(info.param.name);
                         });

struct RefusedWrite {
    const char* name;
    // Which archive grows too large for the disk: the store's, or the county's (written after the
    // store's).
    bool storeTooLarge;
};

class KeepingOnARefusingDisk : public GlobalTest, public testing::WithParamInterface<RefusedWrite> {};

// A choice whose store or county archive cannot be written keeps none of it, in this run and the
// next: the community, county and store before stay the app's.
TEST_P(KeepingOnARefusingDisk, KeepsNothing) {
    ASSERT_TRUE(keepCommunity(kBefore));
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    const QString large(16 * 1024, QChar(u'长'));
    {
        const DiskRefusesLargeFiles refusing(8 * 1024);
        EXPECT_FALSE(GetParam().storeTooLarge ? keepCommunity(kAfter, large)
                                              : keepCommunity(kAfter, {}, large));
    }
    expectKeptCommunity(kBefore);
    // A choice that failed takes what it staged with it.
    EXPECT_EQ(stagedFiles(), QStringList());
    expectOnDisk(kBefore, kAfter);
}

INSTANTIATE_TEST_SUITE_P(Archives, KeepingOnARefusingDisk,
                         testing::Values(RefusedWrite{"Store", true}, RefusedWrite{"County", false}),
                         [](const testing::TestParamInfo<RefusedWrite>& info) {
                             return std::string(info.param.name);
                         });

struct SettingsRoom {
    const char* name;
    rlim_t bytes;
};

void PrintTo(const SettingsRoom& c, std::ostream* os) {
    *os << c.name;
}

class KeepingWhileTheSettingsAreRefused : public GlobalTest,
                                          public testing::WithParamInterface<SettingsRoom> {};

// The disk refuses the settings file, wholly or past its first bytes, once the archives are
// staged: the choice is refused and leaves the file as it was, and the next choice, once the disk
// has room again, is kept.
TEST_P(KeepingWhileTheSettingsAreRefused, LeavesThePreviousFileAndKeepsTheNextChoice) {
    keepTheChoiceBeforeBesideTheChatToken();
    const QByteArray before = settingsOnDisk();
    {
        std::optional<DiskRefusesLargeFiles> refusing;
        Global::setKeepStepObserver([&](const QString& done) {
            if (done == kLastStaged)
                refusing.emplace(GetParam().bytes);
        });
        EXPECT_FALSE(keepCommunity(kAfter));
        Global::setKeepStepObserver({});
    }
    EXPECT_EQ(settingsOnDisk(), before);
    expectKeptCommunity(kBefore);
    EXPECT_EQ(stagedFiles(), QStringList());

    ASSERT_TRUE(keepCommunity(kAfter));
    startAgainOnTheSameFiles();
    expectKeptCommunity(kAfter);
    EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey(kIMToken), kLongChatToken);
}

INSTANTIATE_TEST_SUITE_P(Disks, KeepingWhileTheSettingsAreRefused,
                         testing::Values(SettingsRoom{"Wholly", 0},
                                         SettingsRoom{"PartWay", kRoomForPartOfTheSettings}),
                         [](const testing::TestParamInfo<SettingsRoom>& info) {
                             return std::string(info.param.name);
                         });

// A community's name and notice come from a reply, where JSON's "\uD83C" yields a lone surrogate
// that the settings file cannot hold as given: the choice is kept, as the file holds it.
TEST_F(GlobalTest, ACommunityNamedWithALoneSurrogateIsKept) {
    auto county = std::make_shared<SMCityModel>();
    county->cityId = QStringLiteral("000100020002");
    auto community = std::make_shared<SMCityModel>();
    community->cityId = QStringLiteral("103");
    community->name = QStringLiteral("星湖") + QChar(0xD83C);
    community->cmDescription = QChar(0xDC00) + QStringLiteral("湖景社区");
    auto store = std::make_shared<HomeViewCakeFlowerModel>();
    store->storeId = QStringLiteral("13");
    store->name = QStringLiteral("星湖24小时便利店");
    ASSERT_TRUE(Global::keepCommunityChoice(county, community, store));

    startAgainOnTheSameFiles();
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults.stringForKey(kSelectdCommunityId), "103");
    EXPECT_EQ(defaults.stringForKey(kSelectdCommunityName), QStringLiteral("星湖\uFFFD"));
    EXPECT_EQ(defaults.stringForKey(kSelectedCommunityNotice), QStringLiteral("\uFFFD湖景社区"));
    EXPECT_EQ(defaults.stringForKey(kFPShopId), "13");
}

// The home tab and the city chooser set the image prefix from a reply as it comes: one holding a
// lone surrogate stops no later write of the run, neither a choice nor the login and its session.
TEST_F(GlobalTest, AnImagePrefixWithALoneSurrogateStopsNoLaterWrite) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kVLImagePrefix, QStringLiteral("http://img.example/") + QChar(0xD83C));
    ASSERT_TRUE(keepCommunity(kBefore));
    ASSERT_TRUE(keepCommunity(kAfter));
    defaults.setString(kUDUserLoginState, kUserDefaultStateLogin);
    defaults.setData(kUserDefaultsCookie, QByteArray("JSESSIONID=A1B2"));
    ASSERT_TRUE(defaults.synchronize());

    startAgainOnTheSameFiles();
    expectKeptCommunity(kAfter);
    EXPECT_EQ(defaults.stringForKey(kUDUserLoginState), kUserDefaultStateLogin);
    EXPECT_EQ(defaults.dataForKey(kUserDefaultsCookie), "JSESSIONID=A1B2");
    EXPECT_EQ(defaults.stringForKey(kVLImagePrefix), QStringLiteral("http://img.example/\uFFFD"));
}

struct UnmovedArchive {
    const char* name;
    // The archive that cannot be moved in place.
    const char* file;
};

void PrintTo(const UnmovedArchive& c, std::ostream* os) {
    *os << c.name;
}

class KeepingWhenAnArchiveCannotBeMoved : public GlobalTest,
                                          public testing::WithParamInterface<UnmovedArchive> {};

// The settings naming the new pair are written, but an archive of it cannot be moved in place (a
// folder holds its place meanwhile; the archive there is set aside and put back after): the choice
// is refused and the previous pair, archives and settings, stays the app's in this run and the
// next. Reported kept, this run would sell under the new store with the old store's record.
TEST_P(KeepingWhenAnArchiveCannotBeMoved, KeepsThePreviousPair) {
    ASSERT_TRUE(keepCommunity(kBefore));
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    const QDir caches(Paths::caches());
    const QString archive = caches.filePath(QString::fromUtf8(GetParam().file));
    const QString aside = archive + QStringLiteral(".aside");
    Global::setKeepStepObserver([&](const QString& done) {
        if (done == QLatin1String("committed"))
            ASSERT_TRUE(QFile::rename(archive, aside) && caches.mkdir(GetParam().file));
    });
    EXPECT_FALSE(keepCommunity(kAfter));
    Global::setKeepStepObserver({});
    ASSERT_TRUE(caches.rmdir(GetParam().file) && QFile::rename(aside, archive));

    expectKeptCommunity(kBefore);
    EXPECT_EQ(stagedFiles(), QStringList());
    expectOnDisk(kBefore, kAfter);
}

INSTANTIATE_TEST_SUITE_P(Archives, KeepingWhenAnArchiveCannotBeMoved,
                         testing::Values(UnmovedArchive{"Store", "pfShopInformation.archive"},
                                         UnmovedArchive{"County", "community.archive"}),
                         [](const testing::TestParamInfo<UnmovedArchive>& info) {
                             return std::string(info.param.name);
                         });

struct CountyAtStart {
    const char* name;
    // The community chosen, in the county kUDKeyCurrentCountyId names; nullptr: none chosen.
    const char* communityId;
    // The county archived, and whether it comes with its communities; nullptr: none.
    const char* archived;
    bool withCommunities;
    // The county archived after the start; nullptr: none.
    const char* atStart;
    bool communitiesKept;
};

void PrintTo(const CountyAtStart& c, std::ostream* os) {
    *os << c.name;
}

class CountyRecordAtStart : public GlobalTest, public testing::WithParamInterface<CountyAtStart> {};

// The county archive is what the home tab and the service catalogue take their city and county
// from. A profile that a version archiving every county looked at left with another county than
// the chosen community's is healed as the app starts.
TEST_P(CountyRecordAtStart, IsTheChosenCommunitysCounty) {
    const CountyAtStart& c = GetParam();
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setString(kUDKeyCurrentCountyId, QStringLiteral("000100020001"));
    if (c.communityId)
        defaults.setString(kSelectdCommunityId, QString::fromUtf8(c.communityId));
    CacheManager& cache = CacheManager::sharedInstance();
    if (c.archived) {
        auto county = std::make_shared<SMCityModel>();
        county->cityId = QString::fromUtf8(c.archived);
        if (c.withCommunities) {
            county->childCityList = makeRecordList<SMCityModel>();
            county->childCityList->append(std::make_shared<SMCityModel>());
        }
        ASSERT_TRUE(cache.saveCommunityInfo(county));
    }

    startAgainOnTheSameFiles();

    const auto county = cache.getCommunityInfo();
    if (!c.atStart) {
        EXPECT_EQ(county, nullptr);
        return;
    }
    ASSERT_NE(county, nullptr);
    EXPECT_EQ(county->cityId, c.atStart);
    EXPECT_EQ(county->childCityList != nullptr, c.communitiesKept);
    EXPECT_EQ(defaults.stringForKey(kUDKeyCurrentCountyId), QStringLiteral("000100020001"));
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, CountyRecordAtStart,
    testing::Values(
        CountyAtStart{"OfTheChosenCommunity", "101", "000100020001", true, "000100020001", true},
        CountyAtStart{"OfACountyOnlyLookedAt", "101", "000100020002", true, "000100020001", false},
        CountyAtStart{"MissingBesideAChosenCommunity", "101", nullptr, false, "000100020001", false},
        CountyAtStart{"LookedAtWithNoCommunityChosen", nullptr, "000100020002", true, nullptr, false}),
    [](const testing::TestParamInfo<CountyAtStart>& info) { return std::string(info.param.name); });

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
