#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <functional>

class QSocketNotifier;
class QTimer;

// The chat port's listening socket, on 127.0.0.1. QTcpServer (Qt 6.4) cannot be left to accept:
// its socket keeps the first error it ever met. Once a batch of connections has ended on "none
// left" (a temporary error), running out of descriptors reads as temporary too, and it tries again
// at once, a core busy until descriptors come back; when running out comes first, it stops
// accepting for good unless resumed, and then takes the end of every later batch for that error.
// Here a connection that finds no descriptor waits in the system's queue: the port tries again
// after a while, or as soon as the server frees a descriptor, and says so once each time it
// starts and stops failing.
class ChatListener : public QObject {
public:
    // The descriptors of the connections taken in one turn, connected and non-blocking.
    using Accepted = std::function<void(const QList<qintptr>& descriptors)>;
    using Log = std::function<void(const QString& line)>;

    ChatListener(Accepted accepted, Log log, QObject* parent = nullptr);
    ~ChatListener() override;

    // Port 0 picks a free one.
    bool listen(quint16 port);
    quint16 port() const { return m_port; }
    bool isListening() const { return m_fd >= 0; }
    void close();

    // How long a connection that found no descriptor waits before the next try.
    void setRetryInterval(int milliseconds);
    // The server has freed a descriptor: a connection refused for want of one may be taken now.
    void descriptorFreed();

private:
    void acceptPending();
    void refuse(int error);

    Accepted m_accepted;
    Log m_log;
    int m_fd = -1;
    quint16 m_port = 0;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_retry = nullptr;
    bool m_refusing = false;
};
