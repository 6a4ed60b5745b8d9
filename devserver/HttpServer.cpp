#include "HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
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
// A request head longer than this is no request of the app's: its connection is closed.
constexpr std::size_t kMaxHead = 64 * 1024;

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

// One request's reads and writes on a connection, each bounded by the time-out, read through a
// small buffer as the library's own stream does. The buffer starts with what the reader of request
// heads received; what is left of it after the request belongs to the next one.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, std::chrono::milliseconds timeout, std::string received)
        : m_sock(sock), m_timeout(timeout), m_buffer(std::move(received)) {}

    bool is_readable() const override {
        return m_begin < m_buffer.size() || pollFor(m_sock, POLLIN, m_timeout);
    }
    bool is_writable() const override { return pollFor(m_sock, POLLOUT, m_timeout); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (m_begin == m_buffer.size()) {
            if (!pollFor(m_sock, POLLIN, m_timeout))
                return -1;
            m_buffer.resize(kChunk);
            ssize_t received = 0;
            do
                received = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            while (received < 0 && errno == EINTR);
            m_buffer.resize(std::size_t(std::max<ssize_t>(received, 0)));
            m_begin = 0;
            if (received <= 0)
                return received;
        }
        const std::size_t count = std::min(size, m_buffer.size() - m_begin);
        std::memcpy(ptr, m_buffer.data() + m_begin, count);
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

    // What was received beyond the request: the start of the next one.
    std::string leftover() const { return m_buffer.substr(m_begin); }

private:
    static constexpr std::size_t kChunk = 4096;

    socket_t m_sock;
    std::chrono::milliseconds m_timeout;
    std::string m_buffer;
    std::size_t m_begin = 0;
};

void closeConnection(socket_t sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// Whether `received` holds a whole request head: up to its blank line.
bool holdsHead(const std::string& received) {
    return received.find("\r\n\r\n") != std::string::npos || received.find("\n\n") != std::string::npos;
}

// The library's task queue, which it hands every accepted connection to. One thread waits for the
// request heads of all connections that have none yet, so a connection that sends nothing or only
// part of a head holds no worker; a worker takes a connection once its head has arrived.
class Connections final : public httplib::TaskQueue {
public:
    Connections(HttpServer& server, const ConnectionLimits& limits)
        : m_server(server), m_limits(limits), m_workers(limits.workers),
          m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
        m_reader = std::thread([this] { readHeads(); });
    }
    ~Connections() override {
        if (m_reader.joinable())
            shutdown();
        ::close(m_wake);
    }

    // The library's job for an accepted connection only hands it to the reader: it runs at once,
    // on the accepting thread.
    void enqueue(std::function<void()> fn) override { fn(); }

    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        wake();
        m_reader.join();
        m_workers.shutdown();
    }

    // Waits for a request head on `sock`, of which `received` has arrived so far.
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
        // Accepted, or its last reply sent.
        Clock::time_point since;
        std::size_t requestsLeft;
    };
    enum class Read { Waiting, Head, Closed };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    void serve(Waiting& connection) {
        m_workers.enqueue(
            [server = &m_server, sock = connection.sock, received = std::move(connection.received),
             left = connection.requestsLeft]() mutable { server->serve(sock, std::move(received), left); });
    }

    // When the connection is closed unless its head has arrived.
    Clock::time_point closesAt(const Waiting& connection, bool crowded) const {
        Clock::time_point at = connection.since + m_limits.idle;
        if (crowded && connection.received.empty())
            at = std::min(at, connection.since + std::max(m_limits.idleWhenCrowded, kLeastWait));
        return at;
    }

    // Takes what the connection has sent.
    static Read receive(Waiting& connection) {
        std::array<char, 4096> chunk{};
        for (;;) {
            const ssize_t got = ::recv(connection.sock, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Read::Waiting;
            if (got <= 0)
                return Read::Closed;
            const std::size_t searchFrom =
                connection.received.size() - std::min<std::size_t>(connection.received.size(), 3);
            connection.received.append(chunk.data(), std::size_t(got));
            if (holdsHead(connection.received.substr(searchFrom)))
                return Read::Head;
            if (connection.received.size() > kMaxHead)
                return Read::Closed;
        }
    }

    void readHeads() {
        std::vector<Waiting> waiting;
        std::vector<pollfd> polled;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                // A head that came with the previous request goes on at once.
                for (Waiting& connection : m_arrived) {
                    if (holdsHead(connection.received))
                        serve(connection);
                    else
                        waiting.push_back(std::move(connection));
                }
                m_arrived.clear();
            }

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
            for (std::size_t i = 0; i < waiting.size(); ++i) {
                Waiting& connection = waiting[i];
                switch (polled[i + 1].revents == 0 ? Read::Waiting : receive(connection)) {
                case Read::Waiting:
                    still.push_back(std::move(connection));
                    break;
                case Read::Head:
                    serve(connection);
                    break;
                case Read::Closed:
                    closeConnection(connection.sock);
                    break;
                }
            }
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
    WorkerPool m_workers;
    int m_wake;
    std::thread m_reader;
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
        auto* connections = new http_connections::Connections(*this, m_limits);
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

void HttpServer::serve(socket_t sock, std::string received, std::size_t requestsLeft) {
    http_connections::ConnectionStream stream(sock, m_limits.idle, std::move(received));
    bool closed = false;
    const bool ok = process_request(stream, requestsLeft <= 1, closed, nullptr);
    if (ok && !closed && requestsLeft > 1)
        m_connections->await(sock, stream.leftover(), requestsLeft - 1);
    else
        http_connections::closeConnection(sock);
}
