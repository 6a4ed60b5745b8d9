// A program that links the app library and nothing else, as the app does: it reports whether Qt
// Network is mapped before and after one request to the URL it is given.
#include "platform/HttpClient.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

bool qtNetworkMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Network");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s URL\n", argv[0]);
        return 2;
    }
    const bool before = qtNetworkMapped();
    QString result;
    HttpClient client;
    client.post(
        QUrl(QString::fromLocal8Bit(argv[1])), HttpClient::Body::EmptyObject, {},
        [&](const QJsonValue&) {
            result = QStringLiteral("ok");
            app.quit();
        },
        [&](const HttpError& error) {
            result = QStringLiteral("failed: %1").arg(error.message);
            app.quit();
        });
    app.exec();
    std::printf("before=%d after=%d result=%s\n", int(before), int(qtNetworkMapped()), qPrintable(result));
    return 0;
}
