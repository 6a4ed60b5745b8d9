#pragma once

// Stands between the app's chat client and the chat server on loopback and passes every frame on
// as it comes, unless a test holds the frames of an op going one way: those wait until released,
// or go nowhere when the connections are cut, as when the connection is lost on the way.
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <list>
#include <utility>
#include <vector>

class ChatRelay {
public:
    enum class Way { ToServer, ToClient };

    explicit ChatRelay(quint16 serverPort) : m_serverPort(serverPort) {
        m_listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_listener, &QTcpServer::newConnection, &m_listener, [this] { accept(); });
    }
    ~ChatRelay() { cut(); }
    ChatRelay(const ChatRelay&) = delete;
    ChatRelay& operator=(const ChatRelay&) = delete;

    quint16 port() const { return m_listener.serverPort(); }

    void hold(Way way, const QString& op) { m_holds.insert(key(way, op)); }
    int held() const {
        int count = 0;
        for (const Link& link : m_links)
            count += link.closed ? 0 : int(link.held.size());
        return count;
    }
    // The held frames go on, in their order, and nothing more is held.
    void release() {
        m_holds.clear();
        for (Link& link : m_links) {
            if (link.closed)
                continue;
            for (const auto& [way, line] : std::exchange(link.held, {}))
                (way == Way::ToServer ? link.server : link.client)->write(line);
        }
    }
    // Every connection goes, with what it held, and nothing more is held.
    void cut() {
        m_holds.clear();
        for (Link& link : m_links)
            close(link);
    }

private:
    struct Link {
        QTcpSocket* client = nullptr;
        QTcpSocket* server = nullptr;
        QByteArray fromClient;
        QByteArray fromServer;
        std::vector<std::pair<Way, QByteArray>> held;
        bool closed = false;
    };

    static QString key(Way way, const QString& op) {
        return (way == Way::ToServer ? QStringLiteral(">") : QStringLiteral("<")) + op;
    }

    void accept() {
        while (QTcpSocket* client = m_listener.nextPendingConnection()) {
            Link& link = m_links.emplace_back();
            link.client = client;
            // The server side goes with the client side.
            link.server = new QTcpSocket(client);
            QObject::connect(client, &QTcpSocket::readyRead, client,
                             [this, &link] { pass(link, Way::ToServer); });
            QObject::connect(client, &QTcpSocket::disconnected, client, [this, &link] { close(link); });
            QObject::connect(link.server, &QTcpSocket::connected, client,
                             [this, &link] { pass(link, Way::ToServer); });
            QObject::connect(link.server, &QTcpSocket::readyRead, client,
                             [this, &link] { pass(link, Way::ToClient); });
            QObject::connect(link.server, &QTcpSocket::disconnected, client, [this, &link] { close(link); });
            QObject::connect(link.server, &QTcpSocket::errorOccurred, client, [this, &link] { close(link); });
            link.server->connectToHost(QHostAddress::LocalHost, m_serverPort);
        }
    }

    void pass(Link& link, Way way) {
        if (link.closed)
            return;
        QTcpSocket* from = way == Way::ToServer ? link.client : link.server;
        QTcpSocket* to = way == Way::ToServer ? link.server : link.client;
        QByteArray& buffer = way == Way::ToServer ? link.fromClient : link.fromServer;
        buffer += from->readAll();
        // What the client says before the server is reached waits for it.
        if (to->state() != QAbstractSocket::ConnectedState)
            return;
        qsizetype end;
        while ((end = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(end + 1);
            buffer.remove(0, end + 1);
            const QString op = QJsonDocument::fromJson(line).object().value("op").toString();
            if (m_holds.contains(key(way, op)))
                link.held.emplace_back(way, line);
            else
                to->write(line);
        }
    }

    void close(Link& link) {
        if (link.closed)
            return;
        link.closed = true;
        link.held.clear();
        link.server->abort();
        link.client->abort();
        link.client->deleteLater();
    }

    quint16 m_serverPort;
    QTcpServer m_listener;
    QSet<QString> m_holds;
    // A list, so that the links the sockets' handlers name stay where they are.
    std::list<Link> m_links;
};
