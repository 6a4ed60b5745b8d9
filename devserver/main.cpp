// yuelin-devserver: the sample back-end, or with --advance a staff command on its data.
#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_stop{false};

void requestStop(int) {
    g_stop = true;
}

// Sends stdout and stderr to `path`, emptied first; owner-only, as it holds the SMS codes.
bool writeOutputTo(const QString& path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const bool ok = ::dup2(fd, STDOUT_FILENO) >= 0 && ::dup2(fd, STDERR_FILENO) >= 0;
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Request bodies of up to 4 MiB pass through many worker threads. glibc raises its mmap
    // threshold to the largest block freed, after which such bodies come from the threads' own
    // arenas, which keep the memory: a fixed threshold maps every large block and returns it when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Each worker thread would otherwise get an arena of its own from glibc, up to eight a core, and
    // a burst of large JSON bodies parsed at once left gigabytes spread over them; a few arenas keep
    // the burst's peak to hundreds of megabytes, which the server gives back once it has passed.
    mallopt(M_ARENA_MAX, 4);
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
    const QCommandLineOption log(
        QStringLiteral("log"),
        QStringLiteral("Write the output to this file, emptied once the data "
                       "folder is this back-end's; until then it goes to the console."),
        QStringLiteral("FILE"));
    parser.addOptions({port, chatPort, data, reset, smsCode, unpaid, advance, to, log});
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

    // The log (run.sh keeps it in the data folder) is emptied only once the folder is ours, so that
    // a second back-end on the folder leaves the first one's log, and its SMS codes, alone.
    if (!server.holdDataFolder(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    // Where it listens also goes to the console: the log may still hold an earlier run's addresses
    // until this one has emptied it, so the console is where a starter reads them.
    int console = -1;
    if (parser.isSet(log)) {
        console = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        if (!writeOutputTo(parser.value(log))) {
            std::fprintf(stderr, "cannot write the log %s\n", parser.value(log).toUtf8().constData());
            return 1;
        }
    }
    if (!server.start(&error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    const QByteArray where =
        QStringLiteral("listening on 127.0.0.1:%1\nchat on 127.0.0.1:%2; staff tokens for "
                       "chat-staff in %3\n")
            .arg(QString::number(server.port()), QString::number(server.chatPort()),
                 server.dataPath(QStringLiteral("chat-staff-tokens")))
            .toUtf8();
    std::fwrite(where.constData(), 1, std::size_t(where.size()), stdout);
    std::fflush(stdout);
    if (console >= 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(console, where.constData(), std::size_t(where.size()));
        ::close(console);
    }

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
