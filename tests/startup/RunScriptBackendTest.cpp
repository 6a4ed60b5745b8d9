// How run.sh starts the sample back-end: the app is pointed at the ports the program really holds,
// a taken port stops the script with a message, before it touches the data folder, instead of
// leaving the app to whatever answers there, and ending a back-end that is already gone still ends
// the script cleanly.
#include "support/DataFolderFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>

namespace {

void startScript(QProcess& bash, const QString& body, const QStringList& args) {
    // Only what the script itself sets may reach the app; other tests here set hosts of their own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"VL_API_BASE", "VL_IMAGE_BASE", "VL_WEB_BASE", "VL_CHAT_HOST"})
        environment.remove(QString::fromLatin1(name));
    bash.setProcessEnvironment(environment);
    bash.start(QStringLiteral("bash"),
               QStringList{"-c", QStringLiteral("source \"$1\"; shift; ") + body, "bash", YL_BACKEND_SCRIPT} +
                   args);
}

struct TakenPort {
    const char* name;
    bool chat; // the chat port is the taken one, else the API port
};

class RunScriptTakenPort : public testing::TestWithParam<TakenPort> {};

// What holds the port may be a back-end on this very data folder: its log and its data stay as
// they are, and no second program opens them.
TEST_P(RunScriptTakenPort, StopsWithAMessageThatNamesItBeforeTouchingTheDataFolder) {
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
    const QString port = QString::number(squatter.serverPort());
    QTemporaryDir data;
    QFile log(data.filePath("devserver.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("listening on 127.0.0.1:" + port.toUtf8() + "\n");
    log.close();
    const QStringList before = QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QProcess bash;
    startScript(
        bash,
        QStringLiteral("start_backend \"$@\"; status=$?; echo \"api=${VL_API_BASE:-none}\"; exit $status"),
        {YL_DEVSERVER_BINARY, data.path(), GetParam().chat ? "0" : port, GetParam().chat ? port : "0"});
    ASSERT_TRUE(bash.waitForFinished(30000));

    EXPECT_EQ(bash.exitCode(), 1);
    const QString error = QString::fromUtf8(bash.readAllStandardError());
    EXPECT_TRUE(error.contains("could not start")) << error.toStdString();
    EXPECT_TRUE(error.contains(port)) << error.toStdString();
    EXPECT_TRUE(error.contains("YL_PORT")) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("XDG_DATA_HOME=%1/build/app-data-2 ").arg(YL_SOURCE_DIR)))
        << "the second app's state apart from the first's, in one folder that a later second run reuses";
    EXPECT_FALSE(error.contains("mktemp")) << "no new folder left behind at each second run";
    EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()).trimmed(), "api=none")
        << "the app is not pointed anywhere";
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "listening on 127.0.0.1:" + port.toUtf8() + "\n");
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

INSTANTIATE_TEST_SUITE_P(RunScriptBackendTest, RunScriptTakenPort,
                         testing::Values(TakenPort{"api", false}, TakenPort{"chat", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RunScriptBackendTest, PointsTheAppAtThePortsInUseAndStopsCleanlyWhenTheBackendIsGone) {
    QTemporaryDir data;
    QProcess bash;
    // The script waits for a line on stdin, so the test can reach the back-end first; then the
    // back-end goes away by itself before the script's own stop.
    startScript(bash,
                QStringLiteral("start_backend \"$@\" || exit 1; echo \"api=$VL_API_BASE web=$VL_WEB_BASE "
                               "image=$VL_IMAGE_BASE chat=$VL_CHAT_HOST\"; read -r _; "
                               "kill \"$backend_pid\"; wait \"$backend_pid\"; stop_backend && echo stopped"),
                {YL_DEVSERVER_BINARY, data.path(), "0", "0"});
    ASSERT_TRUE(bash.waitForStarted());
    QString line;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (bash.canReadLine()) {
                line = QString::fromUtf8(bash.readLine());
                if (line.startsWith("api="))
                    return true;
            }
            return bash.state() == QProcess::NotRunning;
        },
        30000));
    const auto match =
        QRegularExpression(
            QStringLiteral("^api=http://127\\.0\\.0\\.1:(\\d+) web=http://127\\.0\\.0\\.1:(\\d+) "
                           "image=http://127\\.0\\.0\\.1:(\\d+)/img/ chat=127\\.0\\.0\\.1:(\\d+)"))
            .match(line);
    ASSERT_TRUE(match.hasMatch()) << line.toStdString() << bash.readAllStandardError().toStdString();
    const int apiPort = match.captured(1).toInt();
    EXPECT_EQ(match.captured(2).toInt(), apiPort);
    EXPECT_EQ(match.captured(3).toInt(), apiPort);
    EXPECT_NE(match.captured(4).toInt(), apiPort);

    httplib::Client client("127.0.0.1", apiPort);
    const auto reply = client.Get("/");
    ASSERT_TRUE(reply) << "the reported port is the back-end's";

    bash.write("\n");
    bash.closeWriteChannel();
    ASSERT_TRUE(bash.waitForFinished(30000));
    EXPECT_EQ(bash.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    EXPECT_TRUE(bash.readAllStandardOutput().contains("stopped"));
}

// The line of the script's output that starts with `prefix`, once it has come.
QString lineStartingWith(QProcess& bash, const QString& prefix) {
    QString line;
    [[maybe_unused]] const bool done = QTest::qWaitFor(
        [&] {
            while (bash.canReadLine()) {
                line = QString::fromUtf8(bash.readLine()).trimmed();
                if (line.startsWith(prefix))
                    return true;
            }
            line.clear();
            return bash.state() == QProcess::NotRunning;
        },
        30000);
    return line;
}

// Told that the usual ports are taken, one may start a second back-end on free ports: on the same
// data folder it is refused with a message that names the folder and YL_DATA_DIR, and the first
// one's log (its SMS codes) and staff tokens stay as they were.
TEST(RunScriptBackendTest, ASecondBackEndOnTheSameFolderIsRefusedAndTheFirstKeepsItsLogAndTokens) {
    QTemporaryDir data;
    QProcess first;
    startScript(first,
                QStringLiteral("trap stop_backend EXIT; trap 'exit 0' TERM; start_backend \"$@\" || exit 1; "
                               "echo \"api=$VL_API_BASE\"; wait \"$backend_pid\""),
                {YL_DEVSERVER_BINARY, data.path(), "0", "0"});
    const QString api = lineStartingWith(first, "api=");
    ASSERT_FALSE(api.isEmpty()) << first.readAllStandardError().toStdString();
    const QUrl base(api.mid(4));
    httplib::Client client("127.0.0.1", base.port());
    ASSERT_TRUE(
        client.Post("/validateCode/sendValidateCode.json", R"({"phone":"13800000000"})", "application/json"));
    QFile log(data.filePath("devserver.log"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            log.open(QIODevice::ReadOnly);
            const bool coded = log.readAll().contains("SMS code for 13800000000");
            log.close();
            return coded;
        },
        10000));
    const auto before = dataFolderFiles(data.path());

    QProcess second;
    startScript(second, QStringLiteral("trap stop_backend EXIT; start_backend \"$@\""),
                {YL_DEVSERVER_BINARY, data.path(), "0", "0"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_NE(second.exitCode(), 0);
    const QString error = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(error.contains(data.path())) << error.toStdString();
    EXPECT_TRUE(error.contains("YL_DATA_DIR")) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("XDG_DATA_HOME=%1/build/app-data-2 ").arg(YL_SOURCE_DIR)))
        << error.toStdString();
    EXPECT_EQ(changedFiles(before, data.path()), "");

    EXPECT_EQ(staffStepStatus(client, data.path()), 200) << "the first back-end takes the staff's token";

    first.terminate();
    EXPECT_TRUE(first.waitForFinished(30000));
}

} // namespace
