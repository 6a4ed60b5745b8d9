#include "HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace http_connections {

using Clock = std::chrono::steady_clock;

// A fixed set of workers, each serving one request at a time.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t workers) {
        for (std::size_t i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    // Runs the jobs already queued, then ends the workers.
    void shutdown() {
        {
            std::lock_guard lock(m_mutex);
            m_shutdown = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::vector<std::thread> m_threads;
    std::deque<std::function<void()>> m_jobs;
    bool m_shutdown = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// However crowded, a new connection has this long to send the start of its request.
constexpr std::chrono::milliseconds kLeastWait{50};
// A request head longer than this, its blank line included, is no request of the app's: its
// connection is closed.
constexpr std::size_t kMaxHead = 64 * 1024;
// Descriptors kept apart from the connections that wait for their request: the data files, the
// chat server's and its clients', the listening sockets. With one for each worker's connection,
// the rest of the descriptor limit is for waiting connections, so that a new connection is always
// accepted and the oldest waiting one closed instead.
constexpr std::size_t kOtherDescriptors = 64;
constexpr std::size_t kLeastWaiting = 16;
constexpr std::size_t kMostWaiting = 65536;
// What one connection may send in one turn of the reader, so that one fast sender of a large body
// does not keep the others waiting.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kReadsPerTurn = 4;

int millisecondsOf(Clock::duration duration) {
    return int(
        std::clamp<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count(), 0,
                                 std::numeric_limits<int>::max()));
}

// Whether the socket has something to report (data, room, its end or an error, which the read or
// write that follows returns) within the timeout.
bool pollFor(socket_t sock, short events, std::chrono::milliseconds timeout) {
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        pollfd entry{sock, events, 0};
        const int ready = ::poll(&entry, 1, millisecondsOf(deadline - Clock::now()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

void addressOf(const sockaddr_storage& address, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
}

// One request on a connection: the request as the reader of requests received it, whole, and the
// reply's writes, each bounded by the time-out. Nothing is read from the socket here, so no worker
// waits for a client that sends slowly.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, std::chrono::milliseconds timeout, std::string request)
        : m_sock(sock), m_timeout(timeout), m_request(std::move(request)) {}

    bool is_readable() const override { return m_begin < m_request.size(); }
    bool is_writable() const override { return pollFor(m_sock, POLLOUT, m_timeout); }

    // The end of the request reads as the end of the stream.
    ssize_t read(char* ptr, std::size_t size) override {
        const std::size_t count = std::min(size, m_request.size() - m_begin);
        std::memcpy(ptr, m_request.data() + m_begin, count);
        m_begin += count;
        return ssize_t(count);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (!is_writable())
            return -1;
        ssize_t sent = 0;
        do
            sent = ::send(m_sock, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getpeername(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            addressOf(address, ip, port);
    }

    socket_t socket() const override { return m_sock; }

private:
    socket_t m_sock;
    std::chrono::milliseconds m_timeout;
    std::string m_request;
    std::size_t m_begin = 0;
};

void closeConnection(socket_t sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// Where the request head in `received` ends, after its blank line (a line end, then CRLF or LF),
// looking from `from` on; npos while it has not arrived.
std::size_t headEnd(const std::string& received, std::size_t from) {
    for (std::size_t i = received.find('\n', from); i != std::string::npos; i = received.find('\n', i + 1)) {
        if (i + 1 < received.size() && received[i + 1] == '\n')
            return i + 2;
        if (i + 2 < received.size() && received[i + 1] == '\r' && received[i + 2] == '\n')
            return i + 3;
    }
    return std::string::npos;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// How a request's body is framed, read from its head as the library reads it: the first
// Transfer-Encoding and Content-Length headers count, the length as strtoull takes it.
struct Framing {
    std::uint64_t bodyLength = 0;
    bool chunked = false;
};

Framing framingOf(std::string_view head) {
    Framing framing;
    bool lengthSeen = false;
    bool encodingSeen = false;
    std::size_t start = head.find('\n');
    while (start != std::string_view::npos && start + 1 < head.size()) {
        ++start;
        const std::size_t end = head.find('\n', start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        start = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.remove_suffix(1);
        if (!lengthSeen && sameName(name, "Content-Length")) {
            lengthSeen = true;
            framing.bodyLength = std::strtoull(std::string(value).c_str(), nullptr, 10);
        } else if (!encodingSeen && sameName(name, "Transfer-Encoding")) {
            encodingSeen = true;
            framing.chunked = sameName(value, "chunked");
        }
    }
    return framing;
}

// How many connections may wait for their request: what the descriptor limit leaves.
std::size_t waitingCapFor(std::size_t workers) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostWaiting;
    const std::size_t reserved = workers + kOtherDescriptors;
    const std::size_t descriptors = std::size_t(limit.rlim_cur);
    return std::clamp(descriptors > reserved ? descriptors - reserved : 0, kLeastWaiting, kMostWaiting);
}

// The library's task queue, which it hands every accepted connection to. One thread waits for the
// requests of all connections, head and body, so a connection that sends nothing, part of a
// request, or its body slowly holds no worker; a worker takes a connection once its whole request
// has arrived, and only writes to it.
class Connections final : public httplib::TaskQueue {
public:
    Connections(HttpServer& server, const ConnectionLimits& limits, std::size_t maxBody)
        : m_server(server), m_limits(limits), m_maxBody(maxBody),
          m_maxWaiting(limits.maxWaiting ? limits.maxWaiting : waitingCapFor(limits.workers)),
          m_workers(limits.workers), m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        m_reader = std::thread([this] { readRequests(); });
    }
    ~Connections() override {
        if (m_reader.joinable())
            shutdown();
        ::close(m_wake);
    }

    // The library's job for an accepted connection only hands it to the reader: it runs at once,
    // on the accepting thread.
    void enqueue(std::function<void()> fn) override { fn(); }

    // Closes the connections whose request has not arrived in full and ends the workers once they
    // have answered the requests they hold: none of them waits for a client to send.
    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        wake();
        m_reader.join();
        m_workers.shutdown();
    }

    // Waits for a request on `sock`, of which `received` has arrived so far.
    void await(socket_t sock, std::string received, std::size_t requestsLeft) {
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                m_arrived.push_back({sock, std::move(received), Clock::now(), requestsLeft});
                sock = INVALID_SOCKET;
            }
        }
        if (sock != INVALID_SOCKET)
            closeConnection(sock);
        else
            wake();
    }

private:
    struct Waiting {
        socket_t sock;
        std::string received;
        // Accepted, or its last reply sent: its request must have arrived within the time-out.
        Clock::time_point since;
        std::size_t requestsLeft;
        // Where the search for the head's end goes on.
        std::size_t searched = 0;
        // Once the head has arrived: where the request ends in `received`.
        std::size_t requestEnd = 0;
        // The connection closes after this request (one whose body is too large to take).
        bool last = false;
    };
    enum class Read { Waiting, Request, Closed, LengthRequired };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    void serve(Waiting& connection) {
        std::string leftover;
        if (connection.received.size() > connection.requestEnd) {
            leftover = connection.received.substr(connection.requestEnd);
            connection.received.resize(connection.requestEnd);
        }
        m_workers.enqueue([server = &m_server, sock = connection.sock,
                           request = std::move(connection.received), leftover = std::move(leftover),
                           left = connection.last ? 1 : connection.requestsLeft]() mutable {
            server->serve(sock, std::move(request), std::move(leftover), left);
        });
    }

    // The library reads only bodies whose length it is told; a chunked one would have to be read
    // chunk by chunk here first.
    static void refuseWithoutLength(socket_t sock) {
        static constexpr char kReply[] =
            "HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        [[maybe_unused]] const ssize_t sent =
            ::send(sock, kReply, sizeof kReply - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        closeConnection(sock);
    }

    // When the connection is closed unless its request has arrived.
    Clock::time_point closesAt(const Waiting& connection, bool crowded) const {
        Clock::time_point at = connection.since + m_limits.idle;
        if (crowded && connection.received.empty())
            at = std::min(at, connection.since + std::max(m_limits.idleWhenCrowded, kLeastWait));
        return at;
    }

    // Whether what has arrived holds the whole request.
    Read look(Waiting& connection) const {
        if (connection.requestEnd == 0) {
            const std::string& received = connection.received;
            const std::size_t end = headEnd(received, connection.searched);
            if (end == std::string::npos) {
                // The blank line may begin in what has arrived: its first line end is looked at again.
                connection.searched = received.size() < 2 ? 0 : received.size() - 2;
                return received.size() > kMaxHead ? Read::Closed : Read::Waiting;
            }
            if (end > kMaxHead)
                return Read::Closed;
            const Framing framing = framingOf(std::string_view(received).substr(0, end));
            if (framing.chunked)
                return Read::LengthRequired;
            if (framing.bodyLength > m_maxBody) {
                // The library refuses it from its head; the body is not waited for.
                connection.requestEnd = end;
                connection.last = true;
                return Read::Request;
            }
            connection.requestEnd = end + std::size_t(framing.bodyLength);
        }
        return connection.received.size() >= connection.requestEnd ? Read::Request : Read::Waiting;
    }

    // Takes what the connection has sent, no further than its request.
    Read receive(Waiting& connection) {
        for (int turn = 0; turn < kReadsPerTurn; ++turn) {
            const std::size_t wanted = connection.requestEnd != 0
                                           ? connection.requestEnd - connection.received.size()
                                           : kMaxHead + 1 - connection.received.size();
            const ssize_t got =
                ::recv(connection.sock, m_chunk.data(), std::min(wanted, m_chunk.size()), MSG_DONTWAIT);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Read::Waiting;
            if (got <= 0)
                return Read::Closed;
            connection.received.append(m_chunk.data(), std::size_t(got));
            if (const Read read = look(connection); read != Read::Waiting)
                return read;
        }
        return Read::Waiting;
    }

    // Hands on the request, or closes the connection.
    void settle(Waiting& connection, Read read, std::vector<Waiting>& still) {
        switch (read) {
        case Read::Waiting:
            still.push_back(std::move(connection));
            break;
        case Read::Request:
            serve(connection);
            break;
        case Read::Closed:
            closeConnection(connection.sock);
            break;
        case Read::LengthRequired:
            refuseWithoutLength(connection.sock);
            break;
        }
    }

    // Past the cap, the connections that have waited longest for their request are closed.
    void keepWithinCap(std::vector<Waiting>& waiting) const {
        if (waiting.size() <= m_maxWaiting)
            return;
        const auto excess = std::ptrdiff_t(waiting.size() - m_maxWaiting);
        std::nth_element(waiting.begin(), waiting.begin() + excess - 1, waiting.end(),
                         [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
        for (auto it = waiting.begin(); it != waiting.begin() + excess; ++it)
            closeConnection(it->sock);
        waiting.erase(waiting.begin(), waiting.begin() + excess);
    }

    void readRequests() {
        std::vector<Waiting> waiting;
        std::vector<pollfd> polled;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                // A request may have come whole with the previous one.
                for (Waiting& connection : m_arrived)
                    settle(connection, look(connection), waiting);
                m_arrived.clear();
            }
            keepWithinCap(waiting);

            const Clock::time_point now = Clock::now();
            const bool crowded = waiting.size() > m_limits.workers;
            Clock::time_point next = now + m_limits.idle;
            std::erase_if(waiting, [&](const Waiting& connection) {
                const Clock::time_point at = closesAt(connection, crowded);
                if (at <= now) {
                    closeConnection(connection.sock);
                    return true;
                }
                next = std::min(next, at);
                return false;
            });

            polled.assign(1, pollfd{m_wake, POLLIN, 0});
            for (const Waiting& connection : waiting)
                polled.push_back({connection.sock, POLLIN, 0});
            if (::poll(polled.data(), nfds_t(polled.size()), millisecondsOf(next - now) + 1) < 0)
                continue;
            if (polled[0].revents != 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t drained = ::read(m_wake, &count, sizeof count);
            }
            std::vector<Waiting> still;
            still.reserve(waiting.size());
            for (std::size_t i = 0; i < waiting.size(); ++i)
                settle(waiting[i], polled[i + 1].revents == 0 ? Read::Waiting : receive(waiting[i]), still);
            waiting = std::move(still);
        }
        std::lock_guard lock(m_mutex);
        for (const Waiting& connection : waiting)
            closeConnection(connection.sock);
        for (const Waiting& connection : m_arrived)
            closeConnection(connection.sock);
        m_arrived.clear();
    }

    HttpServer& m_server;
    ConnectionLimits m_limits;
    std::size_t m_maxBody;
    std::size_t m_maxWaiting;
    WorkerPool m_workers;
    int m_wake;
    std::thread m_reader;
    std::array<char, kReadChunk> m_chunk{};
    std::mutex m_mutex;
    bool m_stopping = false;
    std::vector<Waiting> m_arrived;
};

} // namespace http_connections

HttpServer::HttpServer(ConnectionLimits limits) : m_limits(limits) {
    // Made as the listen loop starts, on the bound socket. The library listens with a queue of 5
    // connections not yet accepted; a burst beyond it (a screen's pictures, a crowd) has its
    // connects dropped and tried again a second later, so the queue is made as long as the
    // system allows.
    new_task_queue = [this] {
        ::listen(svr_sock_, SOMAXCONN);
        auto* connections = new http_connections::Connections(*this, m_limits, payload_max_length_);
        m_connections = connections;
        return connections;
    };
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    // A reply goes out as its head and then its body: with Nagle's algorithm the body would wait
    // for the client to acknowledge the head, which a client delays by up to 40 ms, so that every
    // reply on a kept-alive connection came that much late.
    const int noDelay = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    m_connections->await(sock, {}, keep_alive_max_count_);
    return true;
}

void HttpServer::serve(socket_t sock, std::string request, std::string leftover, std::size_t requestsLeft) {
    http_connections::ConnectionStream stream(sock, m_limits.idle, std::move(request));
    bool closed = false;
    const bool ok = process_request(stream, requestsLeft <= 1, closed, nullptr);
    if (ok && !closed && requestsLeft > 1)
        m_connections->await(sock, std::move(leftover), requestsLeft - 1);
    else
        http_connections::closeConnection(sock);
}
