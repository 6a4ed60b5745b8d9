#include "BackendFixture.h"
#include "Db.h"
#include "support/DiskRefusesLargeFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

class ImagesAndPagesTest : public BackendFixture {};

int connectedSocket(int port) {
    const int one = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (one >= 0 && ::connect(one, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(one);
        return -1;
    }
    return one;
}

double processSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Fetch {
    const char* path;
    int status;
    const char* type;
};

class FetchTest : public BackendFixture, public testing::WithParamInterface<Fetch> {};

TEST_P(FetchTest, AnswersWithItsStatusAndType) {
    const auto result = client().Get(GetParam().path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, GetParam().status);
    if (GetParam().type)
        EXPECT_EQ(result->get_header_value("Content-Type").rfind(GetParam().type, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, FetchTest,
                         testing::Values(Fetch{"/img/goods/1001.png", 200, "image/png"},
                                         Fetch{"/img/shop/11.png", 200, "image/png"},
                                         Fetch{"/img/tab/home_selected.png", 200, "image/png"},
                                         Fetch{"/img/avatar/7.png", 200, "image/png"},
                                         Fetch{"/img/unknown/1.png", 404, nullptr},
                                         Fetch{"/img/goods/../devserver.db", 404, nullptr},
                                         Fetch{"/img/avatar/u_..%2f..%2fdevserver.db", 404, nullptr},
                                         Fetch{"/agreement/userAgreement.html", 200, "text/html"},
                                         Fetch{"/agreement/UserAboutUs/aboutUs.html", 200, "text/html"},
                                         Fetch{"/pages/banner1.html", 200, "text/html"},
                                         Fetch{"/pages/banner1-more.html", 200, "text/html"},
                                         Fetch{"/pages/franchise.html", 200, "text/html"},
                                         Fetch{"/pages/missing.html", 404, nullptr}),
                         [](const auto& info) { return "Path" + std::to_string(info.index); });

TEST_F(ImagesAndPagesTest, TheGoodsDetailPictureIsTall) {
    const auto result = client().Get("/img/goods/1001d.png");
    ASSERT_TRUE(result);
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(result->body)).size(), QSize(750, 1500));
}

TEST_F(ImagesAndPagesTest, BannerLinksPointAtThisServer) {
    const QJsonArray banners =
        post("/homePage/findBannerBycity.json", {{"cityId", "00010002"}}).datas.value("bannerList").toArray();
    ASSERT_EQ(banners.size(), 3);
    EXPECT_EQ(banners.at(0).toObject().value("linkUrl").toString(),
              server().baseUrl() + "/pages/banner1.html");
    EXPECT_TRUE(banners.at(2).toObject().value("attachmentPath").toString().isEmpty());
}

struct Upload {
    const char* name;
    std::string content;
    const char* code;
};

class AvatarUploadTest : public BackendFixture, public testing::WithParamInterface<Upload> {};

TEST_P(AvatarUploadTest, KeepsOnlyPicturesOfAllowedTypeAndSize) {
    const QString session = login();
    const httplib::MultipartFormDataItems items{
        {"attachmentId", "7", "", ""}, {"file", GetParam().content, "../../image.jpg", "image/jpeg"}};
    const Envelope reply =
        decode(client().Post("/fileUpload/customerLogoUpload.json", cookie(session), items));
    ASSERT_EQ(reply.code, GetParam().code);
    if (reply.code != "000000")
        return;
    const QString path = reply.datas.value("attachmentPath").toString();
    EXPECT_TRUE(path.startsWith("avatar/u_"));
    EXPECT_GT(reply.datas.value("attachmentId").toInteger(), 7);
    const auto served = client().Get(("/img/" + path).toStdString());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, GetParam().content);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AvatarUploadTest,
    testing::Values(Upload{"Jpeg", std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg bytes", "000000"},
                    Upload{"Png", std::string("\x89PNG\r\n\x1A\n", 8) + "png bytes", "000000"},
                    Upload{"NotAPicture", "#!/bin/sh\necho hi\n", "000001"}, Upload{"Empty", "", "000001"},
                    Upload{"TooLarge", std::string("\xFF\xD8\xFF\xE0", 4) + std::string(2 * 1024 * 1024, 'x'),
                           "000001"}),
    [](const auto& info) { return std::string(info.param.name); });

// An avatar the disk refuses is a failure reply, whether a buffered writer would have held all of it
// until its close (10 KiB) or not (100 KiB): no file of it is left, not even a cut or a staged one,
// and the customer keeps the avatar they had, which the picture host still serves whole.
class AvatarOnARefusingDiskTest : public BackendFixture, public testing::WithParamInterface<int> {
protected:
    Envelope upload(const QString& session, const std::string& picture) {
        return decode(
            client().Post("/fileUpload/customerLogoUpload.json", cookie(session),
                          httplib::MultipartFormDataItems{{"attachmentId", "7", "", ""},
                                                          {"file", picture, "image.jpg", "image/jpeg"}}));
    }
    std::string served(const QString& path) {
        const auto result = client().Get(("/img/" + path).toStdString());
        return result && result->status == 200 ? result->body : std::string("no picture");
    }
    QJsonObject customer() {
        post("/validateCode/sendValidateCode.json", {{"phone", kSampleCustomer}});
        return post("/v2/customer/login.json", {{"phone", kSampleCustomer},
                                                {"code", kSmsCode},
                                                {"cityId", "00010002"},
                                                {"os", 1},
                                                {"osVersion", "12"}})
            .datas.value("user")
            .toObject()
            .value("customerExpand")
            .toObject();
    }
};

TEST_P(AvatarOnARefusingDiskTest, IsAFailureAndTheAvatarStaysAsItWas) {
    const QString session = login();
    const std::string kept = std::string("\xFF\xD8\xFF\xE0", 4) + "the avatar kept";
    const Envelope first = upload(session, kept);
    ASSERT_EQ(first.code, "000000");
    const QString keptPath = first.datas.value("attachmentPath").toString();
    const QDir avatars(server().dataPath("avatars"));
    const QStringList keptFiles = avatars.entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(keptFiles, QStringList{keptPath.mid(QStringLiteral("avatar/").size())});

    const std::string picture = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(GetParam() - 4, 'j');
    {
        // SQLite's log is emptied first, so that what the request has it write below the limit
        // (the session's last use, twice: 8 KiB with 4 KiB pages) still fits.
        std::lock_guard lock(server().mutex());
        server().db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    Envelope refused;
    {
        const DiskRefusesLargeFiles disk(9000);
        refused = upload(session, picture);
    }
    EXPECT_EQ(refused.code, "000001");
    EXPECT_EQ(avatars.entryList(QDir::Files | QDir::Hidden), keptFiles);
    // Logging in again reads the customer's record as it is kept.
    const QJsonObject record = customer();
    EXPECT_EQ(record.value("attachmentPath").toString(), keptPath);
    EXPECT_EQ(record.value("attachmentId"), first.datas.value("attachmentId"));
    EXPECT_EQ(served(keptPath), kept);

    // With room again the same picture is kept and served.
    const Envelope again = upload(session, picture);
    ASSERT_EQ(again.code, "000000");
    EXPECT_EQ(served(again.datas.value("attachmentPath").toString()), picture);
}

INSTANTIATE_TEST_SUITE_P(Jpegs, AvatarOnARefusingDiskTest, testing::Values(10 * 1024, 100 * 1024),
                         [](const auto& info) { return std::to_string(info.param / 1024) + "KiB"; });

// An uploaded picture is read from disk once and then served from memory to every request, until
// a write of its file tells the image host to read it again.
TEST_F(ImagesAndPagesTest, AnUploadedPictureIsReadOnceUntilItsFileIsWrittenAgain) {
    const std::string first = std::string("\xFF\xD8\xFF\xE0", 4) + "first bytes";
    const Envelope reply =
        decode(client().Post("/fileUpload/customerLogoUpload.json", cookie(login()),
                             httplib::MultipartFormDataItems{{"attachmentId", "7", "", ""},
                                                             {"file", first, "image.jpg", "image/jpeg"}}));
    ASSERT_EQ(reply.code, "000000");
    const QString path = reply.datas.value("attachmentPath").toString();
    const auto served = [&] {
        const auto result = client().Get(("/img/" + path).toStdString());
        return result ? result->body : std::string("no answer");
    };
    ASSERT_EQ(served(), first);

    // Changed behind the back-end's back: a request that read the file would see it.
    const std::string second = std::string("\xFF\xD8\xFF\xE0", 4) + "second bytes, longer";
    QFile file(server().dataPath("avatars/" + path.mid(QStringLiteral("avatar/").size())));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(second.data(), qint64(second.size())), qint64(second.size()));
    file.close();
    EXPECT_EQ(served(), first) << "served from memory";

    server().pictureWritten(path);
    EXPECT_EQ(served(), second) << "read again once its file was written";
}

// A back-end whose clients may take their time over a reply: a crowd of large ones takes longer
// than the usual five seconds on a busy machine, and how long it takes is not what is tested.
class PatientImagesTest : public BackendFixture {
protected:
    PatientImagesTest()
        : BackendFixture([](DevServerOptions& options) { options.idleTimeoutSeconds = 120; }) {}
};

// A crowd that asks at once for a picture not yet in memory has it read from disk once, not once
// for each of them: the file's opens are counted by the system as they happen.
TEST_F(PatientImagesTest, ACrowdAskingAtOnceForAPictureHasItReadOnce) {
    const std::string bytes = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(2 * 1024 * 1024 - 4096, 'x');
    const Envelope reply =
        decode(client().Post("/fileUpload/customerLogoUpload.json", cookie(login()),
                             httplib::MultipartFormDataItems{{"attachmentId", "7", "", ""},
                                                             {"file", bytes, "image.jpg", "image/jpeg"}}));
    ASSERT_EQ(reply.code, "000000");
    const std::string path = reply.datas.value("attachmentPath").toString().toStdString();
    const QString file = server().dataPath("avatars/" + QString::fromStdString(path).mid(7));

    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(file).constData(), IN_OPEN), 0);
    // Connected first, then asked all within a moment, so that the requests are served side by side.
    constexpr int kCrowd = 32;
    std::vector<int> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        crowd.push_back(connectedSocket(server().port()));
        ASSERT_GE(crowd.back(), 0);
    }
    const std::string request =
        "GET /img/" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    for (const int one : crowd)
        ASSERT_EQ(::send(one, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
    // Each reads as its reply comes, as a crowd of phones does.
    std::vector<std::string> received(kCrowd);
    std::vector<pollfd> reading;
    for (const int one : crowd)
        reading.push_back({one, POLLIN, 0});
    const auto givingUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (std::size_t open = reading.size(); open > 0 && std::chrono::steady_clock::now() < givingUp;) {
        if (::poll(reading.data(), reading.size(), 1000) < 0 && errno != EINTR)
            break;
        for (std::size_t i = 0; i < reading.size(); ++i) {
            if (reading[i].fd < 0 || reading[i].revents == 0)
                continue;
            char chunk[65536];
            const ssize_t n = ::recv(reading[i].fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                received[i].append(chunk, std::size_t(n));
            } else {
                ::close(reading[i].fd);
                reading[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& one : reading)
        if (one.fd >= 0)
            ::close(one.fd);
    int opens = 0;
    alignas(inotify_event) char events[4096];
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (char* at = events; at < events + n;
             at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
            opens += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) != 0;
    ::close(watch);
    EXPECT_EQ(opens, 1);
    for (std::size_t i = 0; i < received.size(); ++i) {
        const std::size_t body = received[i].find("\r\n\r\n");
        ASSERT_NE(body, std::string::npos) << "client " << i << " got " << received[i].size() << " bytes";
        // Compared whole, but not printed: two megabytes would drown the log.
        EXPECT_TRUE(received[i].compare(body + 4, std::string::npos, bytes) == 0)
            << "client " << i << " got " << received[i].size() - body - 4 << " of " << bytes.size()
            << " bytes: " << received[i].substr(0, body);
    }
}

// An empty picture (an upload an earlier back-end kept on a full disk) is answered at once, framed
// as empty. The library took a provider's length of 0 for "unknown" and asked for more for ever:
// each request held a worker at a full core after its client had gone, and a crowd held them all.
TEST_F(ImagesAndPagesTest, AnEmptyPictureIsAnsweredAtOnceAndHoldsNoWorker) {
    const std::string path = "/img/avatar/u_000000000000000000000000.jpg";
    QFile empty(server().dataPath(QStringLiteral("avatars/u_000000000000000000000000.jpg")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    httplib::Client viewer("127.0.0.1", server().port());
    viewer.set_read_timeout(std::chrono::seconds(1));
    const auto served = viewer.Get(path);
    EXPECT_TRUE(served) << "answered within a second";
    if (served) {
        EXPECT_EQ(served->status, 200);
        EXPECT_EQ(served->get_header_value("Content-Length"), "0");
        EXPECT_EQ(served->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_EQ(served->body, "");
    }

    // More than there are workers, each giving up after a second as an app's image request might.
    constexpr int kCrowd = 130;
    std::vector<pollfd> crowd;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int i = 0; i < kCrowd; ++i) {
        const int one = connectedSocket(server().port());
        ASSERT_GE(one, 0);
        ASSERT_EQ(::send(one, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
        crowd.push_back({one, POLLIN, 0});
    }
    // Each closes once something of its reply has come, or when its second is over.
    const auto givingUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!crowd.empty() && std::chrono::steady_clock::now() < givingUp) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            givingUp - std::chrono::steady_clock::now());
        ::poll(crowd.data(), crowd.size(), int(left.count()) + 1);
        for (auto one = crowd.begin(); one != crowd.end();) {
            if (one->revents == 0) {
                ++one;
                continue;
            }
            ::close(one->fd);
            one = crowd.erase(one);
        }
    }
    for (const pollfd& one : crowd)
        ::close(one.fd);

    httplib::Client customer("127.0.0.1", server().port());
    customer.set_read_timeout(std::chrono::seconds(1));
    const Envelope areas =
        decode(customer.Post("/v2/homePage/queryAllOpenArea.json", "{}", "application/json"));
    EXPECT_EQ(areas.code, "000000") << "a plain request is answered within a second";

    // A worker held by an endless reply spins at a full core; a back-end at rest takes next to
    // nothing. The interval is the measurement itself, not a wait for an event; half a core
    // leaves room for a loaded machine running the sanitizer build.
    const double before = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT((processSeconds() - before) / wall, 0.5) << "of a core, after the crowd has gone";
}

} // namespace
