#include "ChatListener.h"

#include <QSocketNotifier>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kDefaultRetryMs = 200;
// Connections taken in one turn of the event loop: a crowd arriving at once must not keep the
// signed-in sessions waiting; the rest are taken in the next turns.
constexpr int kAcceptsPerTurn = 64;

// Errors of one new connection that Linux passes on through accept (its peer gave up, the network
// went away): that connection is lost, the next one may be taken.
bool isConnectionsOwnError(int error) {
    switch (error) {
    case ECONNABORTED:
    case EPROTO:
    case ENOPROTOOPT:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case EOPNOTSUPP:
    case EPERM:
        return true;
    default:
        return false;
    }
}

} // namespace

ChatListener::ChatListener(Accepted accepted, Log log, QObject* parent)
    : QObject(parent), m_accepted(std::move(accepted)), m_log(std::move(log)), m_retry(new QTimer(this)) {
    m_retry->setObjectName(QStringLiteral("acceptRetry"));
    m_retry->setSingleShot(true);
    m_retry->setInterval(kDefaultRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
}

ChatListener::~ChatListener() {
    close();
}

bool ChatListener::listen(quint16 port) {
    close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    // Connections that find no descriptor wait in this queue until one is free, so it is as long
    // as the system allows.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_port = ntohs(address.sin_port);
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { acceptPending(); });
    return true;
}

void ChatListener::close() {
    m_retry->stop();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
    m_refusing = false;
}

void ChatListener::setRetryInterval(int milliseconds) {
    m_retry->setInterval(milliseconds);
}

void ChatListener::descriptorFreed() {
    if (m_refusing && m_notifier) {
        m_retry->stop();
        m_notifier->setEnabled(true);
    }
}

void ChatListener::acceptPending() {
    QList<qintptr> taken;
    bool queueEmptied = false;
    for (int tries = 0; tries < kAcceptsPerTurn && m_fd >= 0; ++tries) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            taken.append(fd);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            queueEmptied = true;
            break;
        }
        if (error == EINTR || isConnectionsOwnError(error))
            continue;
        // Out of descriptors or memory, or what else the system refuses: the connection waits in
        // the queue, and trying again at once would only keep a core busy.
        refuse(error);
        break;
    }
    // Failing is over once every waiting connection has been taken, not at the first one a freed
    // descriptor lets in: at the edge of the limit that would say so for every connection.
    if (queueEmptied && m_refusing) {
        m_refusing = false;
        m_log(QStringLiteral("chat port: taking connections again"));
    }
    if (!taken.isEmpty())
        m_accepted(taken);
}

void ChatListener::refuse(int error) {
    m_notifier->setEnabled(false);
    m_retry->start();
    if (m_refusing)
        return;
    m_refusing = true;
    m_log(QStringLiteral("chat port: cannot take a connection (%1); trying again every %2 ms and "
                         "whenever a chat connection closes")
              .arg(QString::fromLocal8Bit(std::strerror(error)))
              .arg(m_retry->interval()));
}
