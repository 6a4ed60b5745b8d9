// chat-staff: the community store's staff answer customers from a terminal.
//   chat-staff --as <shopId> [--tokens <file>]
// The back-end writes the token file at start into its data folder, one "shopId token" line per shop,
// readable by its owner only; each start of the back-end issues new tokens. Without --tokens the file
// is looked for in VL_CHAT_STAFF_TOKENS, then in the data folders that run.sh and the back-end use.
// The chat server is the one VL_CHAT_HOST names, as for the app. When the back-end stops, chat-staff
// waits for it and signs in again with the token its new start wrote.
#include "ChatStaffConsole.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString defaultTokenFile() {
    const QString fromEnvironment = qEnvironmentVariable("VL_CHAT_STAFF_TOKENS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    for (const char* folder : {"devserver-data", "devserver/data"}) {
        const QString path =
            build.filePath(QString::fromLatin1(folder) + QStringLiteral("/chat-staff-tokens"));
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

QString tokenFor(const QString& path, const QString& shopId, QTextStream& err) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Cannot read the token file " << path << Qt::endl;
        return {};
    }
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (file.permissions() & others) {
        err << "The token file " << path << " may be read by others; refusing to use it." << Qt::endl;
        return {};
    }
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().trimmed().split(' ');
        if (fields.size() == 2 && QString::fromUtf8(fields[0]) == shopId)
            return QString::fromUtf8(fields[1]);
    }
    err << "No token for shop " << shopId << " in " << path << Qt::endl;
    return {};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("chat-staff"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Answer customers' chat messages as a shop.\n"
                       "The chat server is found at VL_CHAT_HOST (host:port), else at %1. When the "
                       "back-end runs on other ports, set VL_CHAT_HOST to the chat address that run.sh "
                       "prints, e.g. VL_CHAT_HOST=127.0.0.1:18091 chat-staff --as 11.")
            .arg(QStringLiteral(YL_CHAT_HOST)));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("as"), QStringLiteral("The shop id to chat as."), QStringLiteral("shopId")});
    parser.addOption({QStringLiteral("tokens"), QStringLiteral("The staff token file the back-end wrote."),
                      QStringLiteral("file")});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString shopId = parser.value(QStringLiteral("as"));
    QString tokens = parser.value(QStringLiteral("tokens"));
    if (tokens.isEmpty())
        tokens = defaultTokenFile();
    if (shopId.isEmpty() || tokens.isEmpty()) {
        err << parser.helpText();
        return 64;
    }
    if (tokenFor(tokens, shopId, err).isEmpty())
        return 1;

    ChatClient& client = ChatClient::sharedClient();
    ChatStaffConsole console(client, out);
    // Read again at each sign-in: each start of the back-end writes new tokens.
    console.start([&] { return tokenFor(tokens, shopId, err); });
    const int code = app.exec();
    client.disconnect();
    return code;
}
