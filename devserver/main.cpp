// yuelin-devserver: the sample back-end, or with --advance a staff command on its data.
#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<bool> g_stop{false};

void requestStop(int) {
    g_stop = true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yuelin-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The sample back-end of 悦邻, on 127.0.0.1 only."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on; 0 picks a free one."),
                                  QStringLiteral("N"), QStringLiteral("18080"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder of the server's state."),
                                  QStringLiteral("DIR"),
                                  QDir(app.applicationDirPath()).filePath(QStringLiteral("data")));
    const QCommandLineOption reset(QStringLiteral("reset"),
                                   QStringLiteral("Start from the sample data again."));
    const QCommandLineOption smsCode(QStringLiteral("sms-code"),
                                     QStringLiteral("Issue this SMS code every time."),
                                     QStringLiteral("CODE"));
    const QCommandLineOption unpaid(QStringLiteral("unpaid-minutes"),
                                    QStringLiteral("Minutes an unpaid order waits before it is cancelled."),
                                    QStringLiteral("M"), QStringLiteral("30"));
    const QCommandLineOption advance(
        QStringLiteral("advance"),
        QStringLiteral("Move an order one staff step on, then exit. The order is "
                       "named by the order number the app shows, or by its id."),
        QStringLiteral("ORDER"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("With --advance: the state to move to."),
                                QStringLiteral("STATE"));
    const QCommandLineOption chatPort(QStringLiteral("chat-port"),
                                      QStringLiteral("Port of the chat server; 0 picks a free one."),
                                      QStringLiteral("N"), QStringLiteral("18081"));
    parser.addOptions({port, chatPort, data, reset, smsCode, unpaid, advance, to});
    parser.process(app);

    DevServerOptions options;
    bool ok = true;
    options.port = parser.value(port).toInt(&ok);
    if (!ok || options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "--port wants a number from 0 to 65535\n");
        return 2;
    }
    options.chatPort = parser.value(chatPort).toInt(&ok);
    if (!ok || options.chatPort < 0 || options.chatPort > 65535) {
        std::fprintf(stderr, "--chat-port wants a number from 0 to 65535\n");
        return 2;
    }
    options.unpaidMinutes = parser.value(unpaid).toInt(&ok);
    if (!ok || options.unpaidMinutes < 1) {
        std::fprintf(stderr, "--unpaid-minutes wants a positive number\n");
        return 2;
    }
    options.dataDir = parser.value(data);
    options.reset = parser.isSet(reset);
    options.smsCode = parser.value(smsCode);

    DevServer server(options);
    QString error;
    if (parser.isSet(advance)) {
        std::optional<int> toState;
        if (parser.isSet(to))
            toState = parser.value(to).toInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "--to wants a state\n");
            return 2;
        }
        if (!server.start(&error, false)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        const QString reference = parser.value(advance);
        const std::optional<qint64> found = server.orderIdOf(reference);
        if (!found) {
            std::fprintf(stderr, "no order %s\n", reference.toUtf8().constData());
            return 1;
        }
        const qint64 orderId = *found;
        const auto state = server.advanceOrder(orderId, toState, &error);
        if (!state) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        std::printf("order %lld is now in state %d\n", static_cast<long long>(orderId), *state);
        return 0;
    }

    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.port());
    std::printf("chat on 127.0.0.1:%d; staff tokens for chat-staff in %s\n", server.chatPort(),
                server.dataPath(QStringLiteral("chat-staff-tokens")).toUtf8().constData());
    std::fflush(stdout);

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [] {
        if (g_stop)
            QCoreApplication::quit();
    });
    watch.start(200);
    const int code = app.exec();
    server.stop();
    return code;
}
