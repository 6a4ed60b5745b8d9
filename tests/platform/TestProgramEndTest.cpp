// The servers that a test program keeps to its end are stopped before the program exits: one left
// running served, on its own threads, requests that the app had sent just before it went, while
// the exit destroyed what those threads use, and the process could crash after a clean run.
#include "support/BackendServer.h"
#include "support/SharedApiServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <arpa/inet.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace program_end {

constexpr char kProbeVariable[] = "YL_PROGRAM_END_PROBE";
constexpr int kServedAtExit = 3;

int g_apiPort = 0;
int g_backendPort = 0;

bool accepts(int port) {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(sock);
    return connected;
}

// Runs only in the program that the test below starts: after main has returned, neither shared
// server may still take a connection.
TEST(TestProgramEnd, Probe) {
    if (qEnvironmentVariableIsEmpty(kProbeVariable))
        GTEST_SKIP() << "run by TestProgramEnd.SharedServersAreStoppedBeforeTheExit";
    g_apiPort = sharedApiServer().port();
    g_backendPort = BackendServer::shared().port();
    ASSERT_TRUE(accepts(g_apiPort));
    ASSERT_TRUE(accepts(g_backendPort));
    std::atexit([] {
        if (accepts(g_apiPort) || accepts(g_backendPort))
            _exit(kServedAtExit);
    });
}

TEST(TestProgramEnd, SharedServersAreStoppedBeforeTheExit) {
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestProgramEnd.Probe")});
    ASSERT_TRUE(probe.waitForFinished(60000));
    const QByteArray output = probe.readAll();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.constData();
    EXPECT_NE(probe.exitCode(), kServedAtExit) << "a shared server still served after main had returned";
    EXPECT_EQ(probe.exitCode(), 0) << output.constData();
}

} // namespace program_end
