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
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace http_connections {

using Clock = std::chrono::steady_clock;

// A fixed set of workers that knows when connections are waiting for one, and tells each job when
// its connection was accepted: time spent in the queue counts as time spent idle.
class ConnectionPool final : public httplib::TaskQueue {
public:
    explicit ConnectionPool(std::size_t workers) {
        for (std::size_t i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    void enqueue(std::function<void()> fn) override {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back({std::move(fn), Clock::now()});
        }
        m_wake.notify_one();
    }

    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            m_shutdown = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    // A connection waits that no free worker is about to take.
    bool crowded() const {
        std::lock_guard lock(m_mutex);
        return m_jobs.size() > m_idleWorkers;
    }

    // When the connection of the job the calling worker runs was accepted.
    static Clock::time_point acceptedAt() { return t_acceptedAt; }

private:
    struct Job {
        std::function<void()> run;
        Clock::time_point queued;
    };

    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                ++m_idleWorkers;
                m_wake.wait(lock, [this] { return !m_jobs.empty() || m_shutdown; });
                --m_idleWorkers;
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            t_acceptedAt = job.queued;
            job.run();
        }
    }

    static thread_local Clock::time_point t_acceptedAt;

    std::vector<std::thread> m_threads;
    std::deque<Job> m_jobs;
    std::size_t m_idleWorkers = 0;
    bool m_shutdown = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
};

thread_local Clock::time_point ConnectionPool::t_acceptedAt;

// How often a waiting worker looks at the pool and the server's state.
constexpr int kWaitSliceMs = 50;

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
// small buffer as the library's own stream does.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(socket_t sock, std::chrono::milliseconds timeout) : m_sock(sock), m_timeout(timeout) {}

    bool is_readable() const override { return m_begin < m_end || pollFor(m_sock, POLLIN, m_timeout); }
    bool is_writable() const override { return pollFor(m_sock, POLLOUT, m_timeout); }

    ssize_t read(char* ptr, std::size_t size) override {
        if (m_begin == m_end) {
            if (!pollFor(m_sock, POLLIN, m_timeout))
                return -1;
            ssize_t received = 0;
            do
                received = ::recv(m_sock, m_buffer.data(), m_buffer.size(), 0);
            while (received < 0 && errno == EINTR);
            if (received <= 0)
                return received;
            m_begin = 0;
            m_end = std::size_t(received);
        }
        const std::size_t count = std::min(size, m_end - m_begin);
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

private:
    socket_t m_sock;
    std::chrono::milliseconds m_timeout;
    std::array<char, 4096> m_buffer{};
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

} // namespace http_connections

HttpServer::HttpServer(ConnectionLimits limits) : m_limits(limits) {
    new_task_queue = [this] {
        auto* pool = new http_connections::ConnectionPool(m_limits.workers);
        m_pool = pool;
        return pool;
    };
}

bool HttpServer::awaitRequest(socket_t sock, std::chrono::steady_clock::time_point idleSince) const {
    for (;;) {
        if (svr_sock_ == INVALID_SOCKET)
            return false;
        if (http_connections::pollFor(sock, POLLIN,
                                      std::chrono::milliseconds(http_connections::kWaitSliceMs)))
            return true;
        const std::chrono::steady_clock::duration idle = std::chrono::steady_clock::now() - idleSince;
        if (idle >= m_limits.idle || (idle >= m_limits.idleWhenCrowded && m_pool.load()->crowded()))
            return false;
    }
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    std::chrono::steady_clock::time_point idleSince = http_connections::ConnectionPool::acceptedAt();
    bool ok = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && awaitRequest(sock, idleSince); --left) {
        http_connections::ConnectionStream stream(sock, m_limits.idle);
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        if (!ok || closed)
            break;
        idleSince = std::chrono::steady_clock::now();
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
