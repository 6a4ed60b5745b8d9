/*
 * Runs the built dev-server binary as a child process and checks what only the whole program
 * shows. It prints its API port on its first line and its chat port on the next. It logs the SMS
 * code but not the session id or the demo password. A second run with --advance moves a paid
 * order. It exits promptly, keeping its data, when terminated mid-request, and leaves its folder
 * lock free when killed. It still serves HTTP while idle chat connections crowd a small descriptor
 * limit. printedPort and startProgram are the shared start-up steps.
 */
#include "Db.h"
#include "DevServer.h"
#include "Orders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// The program as run.sh starts it, and its staff command.
TEST(ProgramTest, PrintsItsPortFirstServesAndAdvancesOrdersFromTheCommandLine) {
    QTemporaryDir data;
    QProcess program;
    // Port 0 lets the program take free ports and print them. The five unpaid minutes come back as
    // the order's expiredTime.
    program.start(QStringLiteral(YL_DEVSERVER_BINARY),
                  {"--port", "0", "--chat-port", "0", "--data", data.path(), "--sms-code", "2468",
                   "--unpaid-minutes", "5"});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.canReadLine(); }, 10000));
    const auto match = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
                           .match(QString::fromUtf8(program.readLine()));
    ASSERT_TRUE(match.hasMatch());
    httplib::Client client("127.0.0.1", match.captured(1).toInt());

    // A failed request yields an empty object, so later lookups give empty values that the ASSERTs
    // catch.
    auto post = [&](const char* path, const char* body, const std::string& session = {}) {
        httplib::Headers headers;
        if (!session.empty())
            headers.emplace("Cookie", "JSESSIONID=" + session);
        const auto result = client.Post(path, headers, body, "application/json");
        return result ? QJsonDocument::fromJson(QByteArray::fromStdString(result->body)).object()
                      : QJsonObject();
    };
    // The code is requested before login, and login uses the 2468 given as --sms-code.
    post("/validateCode/sendValidateCode.json", R"({"phone":"13800000000"})");
    const QJsonObject login =
        post("/v2/customer/login.json",
             R"({"phone":"13800000000","code":"2468","cityId":"00010002","os":1,"osVersion":"1"})");
    const std::string session = login["datas"].toObject()["sessionId"].toString().toStdString();
    ASSERT_FALSE(session.empty());
    const QJsonObject order = post(
        "/v2/store/generateStoreOrder.json",
        R"({"sendDescription":"立即送达","amount":20.0,"customerAddId":501,"source":2,"detailList":[{"shopGoodsId":1001,"number":10}]})",
        session);
    const qint64 orderId = order["datas"].toObject()["orderId"].toInteger();
    ASSERT_GT(orderId, 0);
    const QJsonObject detail =
        post("/v2/store/queryStoreOrderDetail.json",
             QStringLiteral("{\"orderId\":%1}").arg(orderId).toUtf8().constData(), session)["datas"]
            .toObject()["orderDetail"]
            .toObject();
    EXPECT_EQ(detail["expiredTime"].toInt(), 5);
    const QString orderNumber = detail["orderNo"].toString();
    ASSERT_FALSE(orderNumber.isEmpty());

    // The chat demo's log-in by GET, the password in the address: refused, and never printed.
    const auto byGet =
        client.Get("/imdemo/email_login_token?email=aming%40demo.yuelin&password=yuelin-demo&env=1");
    ASSERT_TRUE(byGet);
    EXPECT_EQ(byGet->status, 405);
    const auto byPost =
        client.Post("/imdemo/email_login_token", "email=aming%40demo.yuelin&password=yuelin-demo&env=1",
                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(byPost);
    EXPECT_TRUE(byPost->body.find(R"("code":200)") != std::string::npos) << byPost->body;

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10000));
    // Standard output is read only after exit, so it holds everything the run logged.
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_TRUE(output.contains("2468")) << "the SMS code is printed";
    EXPECT_FALSE(output.contains(QString::fromStdString(session))) << "the session id is never printed";
    EXPECT_TRUE(output.contains("/imdemo/email_login_token")) << "the log-ins are in the log";
    EXPECT_FALSE(output.contains("yuelin-demo")) << "a password is never printed";

    // The staff name an order by the number the app shows, or by its id.
    auto advance = [&](const QString& order) {
        QProcess staff;
        staff.start(QStringLiteral(YL_DEVSERVER_BINARY), {"--data", data.path(), "--advance", order});
        EXPECT_TRUE(staff.waitForFinished(10000));
        return std::make_pair(staff.exitCode(), QString::fromUtf8(staff.readAll()));
    };
    // Unpaid: the staff cannot move it; paid, it goes out for delivery and is then delivered.
    EXPECT_NE(advance(orderNumber).first, 0);
    EXPECT_NE(advance(QString::number(orderId + 1000)).first, 0);
    EXPECT_NE(advance(QStringLiteral("S20990101000001")).first, 0);
    {
        // Opens the folder in-process only to mark the order paid. The server is destroyed at the
        // end of the block, before the next --advance run opens the same folder.
        DevServerOptions options;
        options.dataDir = data.path();
        options.quiet = true;
        DevServer server(options);
        ASSERT_TRUE(server.start(nullptr, false));
        ASSERT_TRUE(orders::markPaid(server.db(), orders::kStore, orderId));
    }
    // Once paid, an advance by number reports state 3, and a further advance by id reports state
    // 4.
    const auto [code, output2] = advance(orderNumber);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(output2.contains("state 3")) << output2.toStdString();
    const auto [code3, output3] = advance(QString::number(orderId));
    EXPECT_EQ(code3, 0);
    EXPECT_TRUE(output3.contains("state 4")) << output3.toStdString();
}

// The port of a line "… on 127.0.0.1:PORT" the program prints; 0 when none comes.
int printedPort(QProcess& program) {
    // Waits up to 10 s for a line. No line, or a line without the address, gives 0, since an empty
    // capture converts to 0.
    if (!QTest::qWaitFor([&] { return program.canReadLine(); }, 10000))
        return 0;
    return QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"))
        .match(QString::fromUtf8(program.readLine()))
        .captured(1)
        .toInt();
}

// Starts the program on free ports and returns the API port it prints first; 0 when it does not.
int startProgram(QProcess& program, const QString& dataDir) {
    program.start(QStringLiteral(YL_DEVSERVER_BINARY),
                  {"--port", "0", "--chat-port", "0", "--data", dataDir, "--sms-code", "2468"});
    // Reads just the first printed line, the API port. A caller that wants the chat port reads the
    // next line with printedPort.
    return program.waitForStarted() ? printedPort(program) : 0;
}

// A client that sends its body a byte at a time keeps the back-end from nothing: told to stop, it
// ends at once, with what it did kept for the next start on the folder.
TEST(ProgramTest, EndsPromptlyWhenToldToStopWhileABodyTricklesInAndKeepsItsWork) {
    QTemporaryDir data;
    QProcess program;
    const int port = startProgram(program, data.path());
    ASSERT_GT(port, 0);
    httplib::Client client("127.0.0.1", port);
    ASSERT_TRUE(
        client.Post("/validateCode/sendValidateCode.json", R"({"phone":"13800000000"})", "application/json"));
    const auto login =
        client.Post("/v2/customer/login.json",
                    R"({"phone":"13800000000","code":"2468","cityId":"00010002","os":1,"osVersion":"1"})",
                    "application/json");
    ASSERT_TRUE(login);
    const std::string session =
        QJsonDocument::fromJson(QByteArray::fromStdString(login->body))["datas"]["sessionId"]
            .toString()
            .toStdString();
    const auto order = client.Post(
        "/v2/store/generateStoreOrder.json", {{"Cookie", "JSESSIONID=" + session}},
        R"({"sendDescription":"立即送达","amount":20.0,"customerAddId":501,"source":2,"detailList":[{"shopGoodsId":1001,"number":10}]})",
        "application/json");
    ASSERT_TRUE(order);
    const qint64 orderId =
        QJsonDocument::fromJson(QByteArray::fromStdString(order->body))["datas"]["orderId"].toInteger();
    ASSERT_GT(orderId, 0);

    QTcpSocket slow;
    slow.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    ASSERT_TRUE(slow.waitForConnected(5000));
    // The headers promise 1000 body bytes but only a few follow. One space every 200 ms keeps the
    // body incomplete while the program is told to stop.
    slow.write("POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n"
               "Content-Type: application/json\r\nContent-Length: 1000\r\n\r\n{\"a\":\"");
    QTimer trickle;
    QObject::connect(&trickle, &QTimer::timeout, &slow, [&] { slow.write(" "); });
    trickle.start(200);
    // Waits until the opening bytes have left the socket, so the request is in progress before
    // terminate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.bytesToWrite() == 0; }, 5000));

    program.terminate();
    // The program has to exit within 10 s, normally and with code 0, despite the unfinished body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    DevServerOptions options;
    options.port = 0;
    options.dataDir = data.path();
    options.quiet = true;
    DevServer next(options);
    ASSERT_TRUE(next.start());
    // A fresh server on the same folder still finds the order placed before the stop.
    EXPECT_EQ(next.db().scalar("SELECT count(*) FROM store_orders WHERE id = ?", {orderId}), 1);
}

// The lock on the data folder dies with the process: a back-end that was killed leaves it free.
TEST(ProgramTest, AKilledBackEndLeavesItsFolderFree) {
    QTemporaryDir data;
    QProcess program;
    ASSERT_GT(startProgram(program, data.path()), 0);
    // kill gives the program no chance to clean up; the next start on the folder must still
    // succeed.
    program.kill();
    ASSERT_TRUE(program.waitForFinished(10000));

    DevServerOptions options;
    options.port = 0;
    options.dataDir = data.path();
    options.quiet = true;
    DevServer next(options);
    QString error;
    EXPECT_TRUE(next.start(&error)) << error.toStdString();
}

// The chat port and the HTTP port share the process's descriptors: however many connections wait
// on the chat port without signing in, a real request is taken, under a descriptor limit that they
// alone would exhaust.
TEST(ProgramTest, SilentChatConnectionsLeaveRoomForARealRequest) {
    QTemporaryDir data;
    QProcess program;
    // Runs in the child before exec, capping it at 256 descriptors, fewer than the 300 chat
    // connections made below.
    program.setChildProcessModifier([] {
        const rlimit limit{256, 256};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    const int port = startProgram(program, data.path());
    ASSERT_GT(port, 0);
    // The second printed line carries the chat port.
    const int chatPort = printedPort(program);
    ASSERT_GT(chatPort, 0);

    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 300; ++i) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(chatPort));
        // Each connection must complete within 5 s; the index is shown when one does not.
        ASSERT_TRUE(crowd.back()->waitForConnected(5000)) << i;
    }
    httplib::Client client("127.0.0.1", port);
    // Ten-second timeouts make a starved request fail instead of hanging the test.
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    const auto result = client.Post("/v2/homePage/queryAllOpenArea.json", "{}", "application/json");
    // On failure the httplib error number is shown.
    ASSERT_TRUE(result) << "error " << int(result.error());
    EXPECT_EQ(result->status, 200);

    program.terminate();
    EXPECT_TRUE(program.waitForFinished(10000));
}

} // namespace
