/*
 * Runs real back-ends on temporary data folders to check what a folder carries between starts and
 * who may use it. A restart keeps sessions and changes, while a reset seeds the sample data again.
 * A second back-end or reset on a folder in use is refused and leaves every file unchanged. An
 * older folder is brought up to date on its next start, and a start that cannot write names its
 * reason in the error. Each test builds DevServer objects from options on its own QTemporaryDir,
 * so the folder outlives each server within the test.
 */
#include "BackendFixture.h"
#include "Db.h"
#include "support/DataFolderFiles.h"
#include "support/DiskRefusesLargeFiles.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <set>

namespace {

// State lives in the data folder: a restart keeps it, --reset starts from the sample data again.
TEST(DataFolderTest, ARestartKeepsTheStateAndResetSeedsAgain) {
    QTemporaryDir dir;
    // Each call builds a fresh DevServer on the same folder and destroys it when the lambda
    // returns, so consecutive calls act as a stop and a restart; port 0 leaves the port to the
    // system, and server.port() then gives the one it got.
    auto run = [&](bool reset, const std::function<void(httplib::Client&)>& work) {
        DevServerOptions options;
        options.port = 0;
        options.dataDir = dir.path();
        options.reset = reset;
        options.smsCode = QString::fromLatin1(kSmsCode);
        options.quiet = true;
        DevServer server(options);
        ASSERT_TRUE(server.start());
        httplib::Client client("127.0.0.1", server.port());
        work(client);
    };
    auto post = [](httplib::Client& client, const char* path, const QJsonObject& body,
                   const QString& session = {}) {
        const auto result =
            client.Post(path, BackendFixture::cookie(session),
                        QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
        return BackendFixture::decode(result);
    };
    // Asks for a code first, then signs in with the fixed kSmsCode the options set; the result is
    // the sessionId, or an empty string when the reply carries none.
    auto login = [&](httplib::Client& client) {
        post(client, "/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}});
        return post(client, "/v2/customer/login.json",
                    {{"phone", kSampleCustomer},
                     {"code", kSmsCode},
                     {"cityId", "00010002"},
                     {"os", 1},
                     {"osVersion", "1"}})
            .datas.value("sessionId")
            .toString();
    };
    // The count of new messages the back-end reports from message id 0 onwards.
    auto messages = [&](httplib::Client& client, const QString& session) {
        return post(client, "/message/getNewMessage.json", {{"id", 0}}, session)
            .datas.value("newMessage")
            .toInteger();
    };

    QString session;
    // The sample data holds 25 messages: deleting id 25 leaves 24 for the plain restart below, and
    // the reset run sees 25 again.
    run(false, [&](httplib::Client& client) {
        session = login(client);
        ASSERT_EQ(post(client, "/message/delMessage.json", {{"id", 25}}, session).code, "000000");
    });
    run(false, [&](httplib::Client& client) {
        EXPECT_EQ(messages(client, session), 24) << "the session and the deletion outlive a restart";
    });
    run(true, [&](httplib::Client& client) {
        // After a reset the old session is unknown, hence 999998, and only a fresh login works.
        EXPECT_EQ(post(client, "/message/getNewMessage.json", {{"id", 0}}, session).code, "999998");
        EXPECT_EQ(messages(client, login(client)), 25);
    });
}

// Like the options in the first test, but with the chat port also 0, so several back-ends in one
// process each get ports of their own.
DevServerOptions optionsFor(const QString& dataDir, bool reset = false) {
    DevServerOptions options;
    options.port = 0;
    options.chatPort = 0;
    options.dataDir = dataDir;
    options.reset = reset;
    options.smsCode = QString::fromLatin1(kSmsCode);
    options.quiet = true;
    return options;
}

// One back-end per data folder: a second one on it (or a reset of it) is refused and changes
// nothing, while the staff's commands work beside the back-end that runs.
struct SecondStart {
    const char* name;
    // Passed to the second server's options.
    bool reset;
    // Passed as start()'s second argument; false starts without listening.
    bool listen;
    // Whether start() must fail, with an error naming the folder and YL_DATA_DIR.
    bool refused;
};

class SecondStartTest : public testing::TestWithParam<SecondStart> {};

TEST_P(SecondStartTest, OnAFolderInUse) {
    QTemporaryDir dir;
    DevServer first(optionsFor(dir.path()));
    ASSERT_TRUE(first.start());
    httplib::Client client("127.0.0.1", first.port());
    // The first server gets a code request before the second start, so the login below shows it
    // still holds that pending code.
    ASSERT_TRUE(
        client.Post("/validateCode/sendValidateCode.json", R"({"phone":"13800000000"})", "application/json"));
    // A snapshot of the folder's files; changedFiles must report nothing after the second start,
    // whether it was refused or allowed.
    const auto before = dataFolderFiles(dir.path());
    ASSERT_TRUE(before.count(dir.filePath("staff-token")));

    DevServer second(optionsFor(dir.path(), GetParam().reset));
    QString error;
    EXPECT_EQ(second.start(&error, GetParam().listen), !GetParam().refused);
    if (GetParam().refused) {
        EXPECT_TRUE(error.contains(dir.path())) << error.toStdString();
        EXPECT_TRUE(error.contains("YL_DATA_DIR")) << error.toStdString();
    }
    EXPECT_EQ(changedFiles(before, dir.path()), "");

    // The first one still knows its customer's code and takes the staff's token.
    const auto login =
        client.Post("/v2/customer/login.json",
                    R"({"phone":"13800000000","code":"4321","cityId":"00010002","os":1,"osVersion":"1"})",
                    "application/json");
    EXPECT_EQ(BackendFixture::decode(login).code, "000000");
    EXPECT_EQ(staffStepStatus(client, dir.path()), 200);
}

// Both listening starts and a reset without listening are refused; only StaffCommand, which
// neither resets nor listens, runs beside the first.
INSTANTIATE_TEST_SUITE_P(Starts, SecondStartTest,
                         testing::Values(SecondStart{"Server", false, true, true},
                                         SecondStart{"ServerThatResets", true, true, true},
                                         SecondStart{"Reset", true, false, true},
                                         SecondStart{"StaffCommand", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Once the back-end is gone, however it went, the folder is free for the next one.
TEST(DataFolderTest, TheFolderIsFreeOnceItsBackEndIsGone) {
    QTemporaryDir dir;
    {
        // The block destroys the first server before the next one starts, so a failed start here
        // means its hold on the folder outlived it.
        DevServer first(optionsFor(dir.path()));
        ASSERT_TRUE(first.start());
    }
    DevServer next(optionsFor(dir.path()));
    EXPECT_TRUE(next.start());
}

// A folder made by an older back-end had the drinks first, hidden behind the specials that the store
// tab shows in the first category's place, and an activity without a picture: its next start puts
// them right.
TEST(DataFolderTest, AnOlderFolderGetsTheSpecialsCategoryAndTheActivityPicture) {
    QTemporaryDir dir;
    {
        DevServer older(optionsFor(dir.path()));
        // Started without listening, only to rewrite its database as an older folder had it:
        // category 100 removed and the other indexes shifted down, goods 1007 and 1008 under
        // category 102, goods 1012 gone, and the franchise activity without its attachment.
        ASSERT_TRUE(older.start(nullptr, false));
        older.db().exec("DELETE FROM store_categories WHERE id = 100;"
                        "UPDATE store_categories SET display_index = display_index - 1 WHERE shop_id = 11;"
                        "UPDATE goods SET first_id = 102, second_id = 204 WHERE id = 1007;"
                        "UPDATE goods SET first_id = 102, second_id = 205 WHERE id = 1008;"
                        "DELETE FROM goods WHERE id = 1012;"
                        "UPDATE activities SET attachment = NULL WHERE link = '/pages/franchise.html';");
    }
    DevServer server(optionsFor(dir.path()));
    ASSERT_TRUE(server.start());
    httplib::Client client("127.0.0.1", server.port());
    const auto post = [&](const char* path, const QJsonObject& body) {
        return BackendFixture::decode(client.Post(
            path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json"));
    };
    const QJsonArray categories = post("/v2/store/queryFirstCategory.json", {{"shopId", 11}})
                                      .datas.value("firstCategoryList")
                                      .toArray();
    ASSERT_FALSE(categories.isEmpty());
    // The specials category 100 is first again after the restart.
    EXPECT_EQ(categories.at(0).toObject().value("firstId").toInteger(), 100);
    std::set<qint64> drinks;
    for (const QJsonValue& goods :
         post("/v2/store/queryGoodsAndSecond.json", {{"shopId", 11}, {"firstId", 101}})
             .datas.value("goodsList")
             .toArray())
        drinks.insert(goods.toObject().value("id").toInteger());
    // Category 101 holds exactly the drinks 1001 to 1006, so the moved goods are back where they
    // belong.
    EXPECT_EQ(drinks, (std::set<qint64>{1001, 1002, 1003, 1004, 1005, 1006}));
    for (const QJsonValue& activity : post("/homePage/findActivityBycity.json", {{"cityId", "00010002"}})
                                          .datas.value("activityList")
                                          .toArray())
        EXPECT_FALSE(activity.toObject().value("attachmentPath").toString().isEmpty());
}

// A start that cannot write its files says why, so that an operator knows what to mend: on a full
// disk, that the disk is full, whichever of its writes came first (SQLite's seeding of a new folder,
// its work on a folder of an earlier start); elsewhere the reason the writer of whole files gives.
struct RefusedStart {
    const char* name;
    // A first server has seeded the folder and been destroyed before the failing start.
    bool startedBefore;
    // When set, DiskRefusesLargeFiles is in force during start() with this many bytes of room.
    std::optional<rlim_t> diskRoom;
    bool tokensFileIsAFolder;
    // A substring the error must contain.
    std::string says;
};

void PrintTo(const RefusedStart& start, std::ostream* os) {
    *os << start.name;
}

class RefusedStartTest : public testing::TestWithParam<RefusedStart> {};

TEST_P(RefusedStartTest, SaysWhy) {
    QTemporaryDir dir;
    if (GetParam().startedBefore) {
        DevServer earlier(optionsFor(dir.path()));
        ASSERT_TRUE(earlier.start());
    }
    if (GetParam().tokensFileIsAFolder) {
        // The tokens file becomes a directory, so renaming a new file onto it fails with EISDIR,
        // as the last case expects.
        ASSERT_TRUE(QFile::remove(dir.filePath("chat-staff-tokens")));
        ASSERT_TRUE(QDir(dir.path()).mkpath("chat-staff-tokens/held"));
    }
    DevServer server(optionsFor(dir.path()));
    QString error;
    bool started = false;
    {
        // The disk limit lives only around start(), so the checks below run without it.
        std::optional<DiskRefusesLargeFiles> disk;
        if (GetParam().diskRoom)
            disk.emplace(*GetParam().diskRoom);
        started = server.start(&error);
    }
    EXPECT_FALSE(started);
    EXPECT_TRUE(error.contains(QString::fromStdString(GetParam().says))) << error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RefusedStartTest,
    testing::Values(RefusedStart{"NewFolderOnAFullDisk", false, 0, false, "the disk is full"},
                    RefusedStart{"NewFolderOnADiskFullPartWay", false, 64 * 1024, false, "the disk is full"},
                    RefusedStart{"EarlierFolderOnAFullDisk", true, 0, false, "the disk is full"},
                    RefusedStart{"TokensFileTakenByAFolder", true, std::nullopt, true,
                                 std::string("cannot write the staff chat tokens: rename: ") +
                                     std::strerror(EISDIR)}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
