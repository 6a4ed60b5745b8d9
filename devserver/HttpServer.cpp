#include "HttpServer.h"

#include "ByteRanges.h"
#include "RequestHead.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <initializer_list>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// What the system may hold of the replies of one connection that the client has not taken yet (it
// keeps twice this for its own bookkeeping): more than a client on a fast link takes between two
// turns of the reader.
constexpr int kSendBuffer = 128 * 1024;
// However crowded, a new connection has this long to send the start of its request.
constexpr std::chrono::milliseconds kLeastWait{50};
// A request head longer than this, its blank line included, is no request of the app's: its
// connection is closed.
constexpr std::size_t kMaxHead = 64 * 1024;
// Descriptors kept apart from the connections that wait: the data files, the listening sockets and
// the library's. With one for each worker's connection, the rest of the descriptor limit is for
// the connections that wait, on this port and the chat port together, so that a new connection is
// accepted and a waiting one closed instead, unless those beyond the cap are all bodies and replies
// that move (each gone within its time-out, or a second after it stops).
constexpr std::size_t kOtherDescriptors = 64;
constexpr std::size_t kLeastWaiting = 16;
constexpr std::size_t kMostWaiting = 65536;
// What one connection may send in one turn of the reader, so that one fast sender of a large body
// does not keep the others waiting.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr int kReadsPerTurn = 4;
// What all bodies together may bring in one turn: a crowd streaming large bodies must not make the
// turn, and so every other connection's wait, long. Honest bodies come well within it.
constexpr std::size_t kBodyBytesPerTurn = 16 * 1024 * 1024;
// How long a connection closed with a reply it has not read yet is read from (and what it sends
// dropped), so that closing it does not reset the connection before the reply reaches the client.
constexpr std::chrono::milliseconds kLinger{1000};
// After requests this large, once they stop coming, the workers' free memory is given back to the
// system: glibc keeps it in its arenas otherwise, and a burst of large bodies would leave
// gigabytes behind.
constexpr std::size_t kTrimAfter = 1024 * 1024;
constexpr std::chrono::milliseconds kQuietBeforeTrim{1000};
// A body is kept through a crowd only while it moves: something of it within this long, as a web
// server's body time-out counts the time between two reads.
constexpr std::chrono::milliseconds kBodyStall{1000};
// Nor below this rate since its head, in bytes a second, however early its time is up: a body
// smaller than this is whole within a second. A reply is kept through a crowd alike while its
// client takes it.
constexpr double kFloorRate = 16 * 1024;

int millisecondsOf(Clock::duration duration) {
    return int(
        std::clamp<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count(), 0,
                                 std::numeric_limits<int>::max()));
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

bool ReplyBudget::take(std::size_t bytes) {
    std::size_t held = m_held.load(std::memory_order_relaxed);
    do {
        if (bytes > m_total || held > m_total - bytes)
            return false;
    } while (!m_held.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    for (std::size_t most = m_most.load(std::memory_order_relaxed);
         held + bytes > most && !m_most.compare_exchange_weak(most, held + bytes, std::memory_order_relaxed);)
        ;
    return true;
}

// The part of a reply that its client has not taken yet, counted in the reply budget for as long
// as it is held, whichever thread holds it.
class UnsentBytes {
public:
    UnsentBytes() = default;
    explicit UnsentBytes(ReplyBudget& budget) : m_budget(&budget) {}
    UnsentBytes(UnsentBytes&& other) noexcept
        : m_budget(other.m_budget), m_bytes(std::exchange(other.m_bytes, {})),
          m_counted(std::exchange(other.m_counted, 0)) {}
    UnsentBytes& operator=(UnsentBytes&& other) noexcept {
        if (this != &other) {
            giveBack();
            m_budget = other.m_budget;
            m_bytes = std::exchange(other.m_bytes, {});
            m_counted = std::exchange(other.m_counted, 0);
        }
        return *this;
    }
    ~UnsentBytes() { giveBack(); }

    // Keeps `size` more bytes; false, keeping nothing more, when the budget has no room for them.
    // The bytes are counted before they are copied, the old copy with the new while both exist.
    bool append(const char* data, std::size_t size) {
        const std::size_t needed = m_bytes.size() + size;
        if (m_budget == nullptr || !m_budget->take(needed))
            return false;
        std::string grown;
        grown.reserve(needed);
        grown.append(m_bytes).append(data, size);
        m_bytes = std::move(grown);
        m_budget->giveBack(m_counted);
        m_counted = needed;
        return true;
    }

    bool empty() const { return m_bytes.empty(); }
    std::size_t size() const { return m_bytes.size(); }
    const char* data() const { return m_bytes.data(); }

private:
    void giveBack() {
        m_bytes = {};
        if (m_counted > 0)
            m_budget->giveBack(std::exchange(m_counted, 0));
    }

    ReplyBudget* m_budget = nullptr;
    std::string m_bytes;
    std::size_t m_counted = 0;
};

// One request on a connection: the request as the reader of requests received it, whole, and the
// reply. Nothing is read from the socket here, and the reply goes out only as far as the socket
// takes it at once: what the client has not taken is kept for the reader, which sends it as the
// client reads, so no worker waits for a client that sends or reads slowly. What is kept counts in
// the reply budget from the moment it is copied: a reply it has no room for is cut, and its
// connection closed.
class ConnectionStream final : public httplib::Stream {
public:
    // `stopping` turns true once the server stops: from then on a reply is not copied to be held for
    // a client that does not take it, since the connection is closed as its worker ends.
    ConnectionStream(socket_t sock, std::string request, const std::atomic<bool>& stopping,
                     ReplyBudget& budget)
        : m_sock(sock), m_request(std::move(request)), m_budget(budget), m_unsent(budget),
          m_stopping(stopping) {}

    bool is_readable() const override { return m_begin < m_request.size(); }
    bool is_writable() const override { return !m_failed; }

    // The end of the request reads as the end of the stream.
    ssize_t read(char* ptr, std::size_t size) override {
        const std::size_t count = std::min(size, m_request.size() - m_begin);
        std::memcpy(ptr, m_request.data() + m_begin, count);
        m_begin += count;
        return ssize_t(count);
    }

    ssize_t write(const char* ptr, std::size_t size) override {
        if (m_failed)
            return -1;
        // A reply that could not be held is cut before the system copies any of it: the socket
        // takes at most its send buffer at once, and what is left must fit in the held total.
        const std::size_t atOnce = m_unsent.empty() ? 2 * std::size_t(kSendBuffer) : 0;
        if (size > atOnce && !m_budget.hasRoomFor(m_unsent.size() + size - atOnce)) {
            m_failed = true;
            return -1;
        }
        std::size_t sent = 0;
        while (m_unsent.empty() && sent < size) {
            const ssize_t n = ::send(m_sock, ptr + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                m_failed = true;
                return -1;
            }
            if (n <= 0)
                break;
            sent += std::size_t(n);
        }
        m_sent += sent;
        if (sent < size &&
            (m_stopping.load(std::memory_order_relaxed) || !m_unsent.append(ptr + sent, size - sent))) {
            m_failed = true;
            return -1;
        }
        return ssize_t(size);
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

    bool failed() const { return m_failed; }
    // What the client has not yet taken of the reply, and what it took at once.
    UnsentBytes takeUnsent() { return std::move(m_unsent); }
    std::size_t sent() const { return m_sent; }

private:
    socket_t m_sock;
    std::string m_request;
    std::size_t m_begin = 0;
    const ReplyBudget& m_budget;
    UnsentBytes m_unsent;
    std::size_t m_sent = 0;
    bool m_failed = false;
    const std::atomic<bool>& m_stopping;
};

void closeConnection(socket_t sock) {
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
}

// Closes a connection whose reply the client has not taken in time, dropping what the system still
// holds of it: the client gets nothing more, however long it would take to read.
void abortConnection(socket_t sock) {
    const linger reset{1, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(sock);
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
// requests of all connections, head and body, and sends what their clients have not yet taken of
// the replies, so a connection that sends or reads slowly holds no worker; a worker takes a
// connection once its whole request has arrived, and writes to it only what the socket takes.
class Connections final : public httplib::TaskQueue {
public:
    Connections(HttpServer& server, const ConnectionLimits& limits, std::size_t maxBody)
        : m_server(server), m_limits(limits), m_maxBody(maxBody), m_workers(limits.workers),
          m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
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

    // Closes the connections whose request has not arrived in full or whose reply has not been
    // taken, and ends the workers once they have answered the requests they hold: none of them
    // waits for a client.
    void shutdown() override {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_repliesCut = true;
        wake();
        m_reader.join();
        m_workers.shutdown();
    }

    const std::atomic<bool>& repliesCut() const { return m_repliesCut; }

    // Waits for a request on `sock`, of which `received` has arrived so far; before it, the rest of
    // the previous reply goes out. A connection whose reply is its last (`requestsLeft` 0) is
    // closed once the reply is taken.
    void await(socket_t sock, std::string received, std::size_t requestsLeft, UnsentBytes unsent = {},
               bool servedBefore = false, std::size_t taken = 0) {
        Connection connection{sock, std::move(received), Clock::now(), requestsLeft};
        connection.keptAlive = servedBefore;
        connection.phase = unsent.empty() ? Phase::Request : Phase::Reply;
        connection.unsent = std::move(unsent);
        connection.taken = taken;
        connection.takenAt = connection.since;
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping) {
                m_arrived.push_back(std::move(connection));
                sock = INVALID_SOCKET;
            }
        }
        if (sock != INVALID_SOCKET)
            closeConnection(sock);
        else
            wake();
    }

private:
    enum class Phase { Request, Reply, Closing };
    struct Connection {
        socket_t sock;
        std::string received;
        // Accepted, its last reply sent, or handed back with a reply to send: its request (or the
        // client's taking of the reply) must be done within the time-out.
        Clock::time_point since;
        std::size_t requestsLeft;
        // Where the search for the head's end goes on.
        std::size_t searched = 0;
        // Once the head has arrived: where the request ends in `received`, where its body begins,
        // when the head came and when the body's bytes last did.
        std::size_t requestEnd = 0;
        std::size_t headSize = 0;
        Clock::time_point headAt{};
        Clock::time_point bodyAt{};
        // The connection closes after this request (one whose body is too large to take).
        bool last = false;
        // It has been answered before: while nothing of its next request has come, it idles.
        bool keptAlive = false;
        Phase phase = Phase::Request;
        // The part of a reply the client has not taken yet, how much of the reply it has taken, and
        // when it last took something.
        UnsentBytes unsent;
        std::size_t unsentFrom = 0;
        std::size_t taken = 0;
        Clock::time_point takenAt{};
    };
    enum class Read { Waiting, Request, Closed, LengthRequired, BadRequest };

    void wake() {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    void serve(Connection& connection) {
        std::string leftover;
        if (connection.received.size() > connection.requestEnd) {
            leftover = connection.received.substr(connection.requestEnd);
            connection.received.resize(connection.requestEnd);
        }
        const bool large = connection.received.size() >= kTrimAfter;
        m_workers.enqueue([this, sock = connection.sock, request = std::move(connection.received),
                           leftover = std::move(leftover),
                           left = connection.last ? 1 : connection.requestsLeft, large]() mutable {
            m_server.serve(sock, std::move(request), std::move(leftover), left);
            if (large) {
                std::lock_guard lock(m_mutex);
                m_lastLarge = Clock::now();
                m_trimDue = true;
            }
        });
    }

    // A reply written from the reader, with no worker to wait for the socket: it goes out as far
    // as the socket takes it now, and the connection is closed.
    static void refuse(socket_t sock, std::string_view reply) {
        [[maybe_unused]] const ssize_t sent =
            ::send(sock, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    }

    // When the connection is closed unless its request has arrived, or its reply been taken.
    Clock::time_point closesAt(const Connection& connection, bool crowded) const {
        if (connection.phase == Phase::Closing)
            return connection.since + kLinger;
        Clock::time_point at = connection.since + m_limits.idle;
        if (crowded && connection.phase == Phase::Request && connection.received.empty())
            at = std::min(at, connection.since + std::max(m_limits.idleWhenCrowded, kLeastWait));
        return at;
    }

    // Whether what has arrived holds the whole request.
    Read look(Connection& connection) const {
        if (connection.requestEnd == 0) {
            const std::string& received = connection.received;
            const HeadSearch head = findHeadEnd(received, connection.searched);
            if (head.state == HeadSearch::State::Refused)
                return Read::BadRequest;
            if (head.state == HeadSearch::State::Waiting) {
                connection.searched = head.at;
                return received.size() > kMaxHead ? Read::Closed : Read::Waiting;
            }
            const std::size_t end = head.at;
            if (end > kMaxHead)
                return Read::Closed;
            const Framing framing = framingOf(std::string_view(received).substr(0, end));
            if (framing.body == Framing::Body::Refused)
                return Read::BadRequest;
            if (framing.body == Framing::Body::Chunked)
                return Read::LengthRequired;
            if (framing.length > m_maxBody) {
                // The library refuses it from its head; the body is not waited for.
                connection.requestEnd = end;
                connection.last = true;
                return Read::Request;
            }
            connection.requestEnd = end + std::size_t(framing.length);
            connection.headSize = end;
            connection.headAt = Clock::now();
            // Made room for once, not again and again as the body comes.
            connection.received.reserve(connection.requestEnd);
        }
        return connection.received.size() >= connection.requestEnd ? Read::Request : Read::Waiting;
    }

    // Takes what the connection has sent, no further than its request, at most `most` bytes.
    Read receive(Connection& connection, std::size_t most) {
        for (std::size_t taken = 0; taken < most;) {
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
            taken += std::size_t(got);
            connection.received.append(m_chunk.data(), std::size_t(got));
            const Read read = look(connection);
            if (connection.requestEnd != 0 && connection.received.size() > connection.headSize)
                connection.bodyAt = Clock::now();
            if (read != Read::Waiting)
                return read;
        }
        return Read::Waiting;
    }

    // Sends what the client has not taken of its reply; once all is taken, the connection waits
    // for its next request, or is closed after its last.
    Read sendUnsent(Connection& connection) {
        while (connection.unsentFrom < connection.unsent.size()) {
            const ssize_t sent =
                ::send(connection.sock, connection.unsent.data() + connection.unsentFrom,
                       connection.unsent.size() - connection.unsentFrom, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Read::Waiting;
            if (sent <= 0)
                return Read::Closed;
            connection.unsentFrom += std::size_t(sent);
            connection.takenAt = Clock::now();
        }
        if (connection.requestsLeft == 0)
            return Read::Closed;
        connection.unsent = {};
        connection.unsentFrom = 0;
        connection.taken = 0;
        connection.phase = Phase::Request;
        connection.since = Clock::now();
        return look(connection);
    }

    // Drops what a connection being closed still sends, until it closes its side.
    static Read drain(Connection& connection, std::array<char, kReadChunk>& sink) {
        for (int turn = 0; turn < kReadsPerTurn; ++turn) {
            const ssize_t got = ::recv(connection.sock, sink.data(), sink.size(), MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return Read::Waiting;
            if (got <= 0)
                return Read::Closed;
        }
        return Read::Waiting;
    }

    // Hands on the request, or closes the connection.
    void settle(Connection& connection, Read read, std::vector<Connection>& still) {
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
            // The library reads only bodies whose length it is told; a chunked one would have to be
            // read chunk by chunk here first.
            closeAfter("HTTP/1.1 411 Length Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                       connection, still);
            break;
        case Read::BadRequest:
            closeAfter("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                       connection, still);
            break;
        }
    }

    // A refusal written from the reader, after which the connection is closed: what the client
    // still sends is read for a moment, so that the refusal is not lost to a reset before the client
    // reads it.
    void closeAfter(std::string_view reply, Connection& connection, std::vector<Connection>& still) {
        refuse(connection.sock, reply);
        ::shutdown(connection.sock, SHUT_WR);
        connection.phase = Phase::Closing;
        connection.since = Clock::now();
        connection.received = {};
        still.push_back(std::move(connection));
    }

    // A request cut by its time-out: when its head had come, it is told so.
    void cutShort(Connection& connection, std::vector<Connection>& still) {
        if (connection.requestEnd == 0)
            closeConnection(connection.sock);
        else
            closeAfter("HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
                       connection, still);
    }

    // A connection whose time is up while it waits for its request. Judged by what its socket
    // holds, not by what this thread has read of it: a request that has arrived is served however
    // late the reader is, and one that has sent something is not silent.
    void overdue(Connection& connection, Clock::time_point now, std::vector<Connection>& still) {
        Read read = Read::Waiting;
        if (connection.requestEnd == 0 && bytesWaiting(connection.sock) > 0)
            read = receive(connection, kMaxHead + 1);
        if (read == Read::Waiting && connection.requestEnd != 0 &&
            connection.received.size() + bytesWaiting(connection.sock) >= connection.requestEnd)
            read = receive(connection, connection.requestEnd);
        if (read != Read::Waiting)
            settle(connection, read, still);
        else if (now >= connection.since + m_limits.idle)
            cutShort(connection, still);
        else if (connection.received.empty())
            closeConnection(connection.sock);
        else
            still.push_back(std::move(connection));
    }

    static std::size_t bytesWaiting(socket_t sock) {
        int bytes = 0;
        return ::ioctl(sock, FIONREAD, &bytes) == 0 && bytes > 0 ? std::size_t(bytes) : 0;
    }

    // How many connections may wait: the budget, less what the other port's connections hold.
    // Each port keeps a quarter of its own, so the other is counted as holding at least that: the
    // two together never hold more than the budget, and neither crowd shuts the other's customers
    // out.
    std::size_t cap() const {
        const std::size_t budget = m_limits.maxWaiting;
        const std::size_t elsewhere =
            std::max(m_limits.heldElsewhere ? m_limits.heldElsewhere() : 0, budget / 4);
        return std::max(budget > elsewhere ? budget - elsewhere : 0, std::size_t(1));
    }

    // Until when a body counts as on its way, or a reply as being taken: something of it came (or
    // was taken) within the last moment, it has come at the floor rate since its head (or since the
    // reply was handed on), and a body at its pace arrives whole before its time is up. One that
    // stalls or crawls holds a descriptor as a half-sent head does. Judged by what the socket holds
    // too. A time not after `now`: it does not count as moving.
    Clock::time_point keptUntil(const Connection& connection, Clock::time_point now) const {
        const Clock::time_point deadline = connection.since + m_limits.idle;
        const auto atFloor = [](std::size_t bytes) {
            return std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(bytes) / kFloorRate));
        };
        if (connection.phase == Phase::Reply)
            return std::min({connection.takenAt + kBodyStall,
                             connection.since + atFloor(connection.taken + connection.unsentFrom), deadline});
        if (connection.phase != Phase::Request || connection.requestEnd == 0)
            return now;
        const std::size_t waiting = bytesWaiting(connection.sock);
        const std::size_t body = connection.received.size() - connection.headSize + waiting;
        const std::size_t length = connection.requestEnd - connection.headSize;
        if (body >= length)
            return deadline;
        if (waiting == 0 && connection.received.size() <= connection.headSize)
            return now;
        const Clock::time_point lastCame = waiting > 0 ? now : connection.bodyAt;
        const auto atPace = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(deadline - connection.headAt) * (double(body) / double(length)));
        return std::min(
            {lastCame + kBodyStall, connection.headAt + atPace, connection.headAt + atFloor(body), deadline});
    }

    // Past the cap, connections are closed in this order, the longest waiting first within each:
    // those being closed anyway, those that have not sent a whole head or whose body does not come,
    // then kept-alive ones that have sent nothing since their last reply. A request whose body is
    // on its way, a reply being taken, and the connection accepted last, which the cap makes room
    // for, are never closed for another client's crowd.
    void keepWithinCap(std::vector<Connection>& connections) {
        if (connections.size() > cap()) {
            // Judged by what each has sent, not by what this thread has read of it yet.
            std::vector<Connection> still;
            still.reserve(connections.size());
            for (Connection& connection : connections)
                settle(connection,
                       connection.phase == Phase::Request && connection.requestEnd == 0 &&
                               bytesWaiting(connection.sock) > 0
                           ? receive(connection, kMaxHead + 1)
                           : Read::Waiting,
                       still);
            connections = std::move(still);
        }
        if (connections.size() > cap()) {
            const Clock::time_point now = Clock::now();
            auto rankOf = [&](const Connection& connection) {
                if (connection.phase == Phase::Closing)
                    return 0;
                if (connection.sock == m_newest)
                    return 3;
                if (connection.phase == Phase::Reply || connection.requestEnd != 0)
                    return keptUntil(connection, now) > now ? 3 : 1;
                return connection.keptAlive && connection.received.empty() ? 2 : 1;
            };
            // Ranked once: a body's progress is judged at one moment for all.
            std::vector<int> rank(connections.size());
            std::vector<std::size_t> order(connections.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = i;
                rank[i] = rankOf(connections[i]);
            }
            std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return std::pair(rank[a], connections[a].since) < std::pair(rank[b], connections[b].since);
            });
            std::vector<bool> closing(connections.size());
            for (std::size_t i = 0, excess = connections.size() - cap();
                 i < order.size() && excess > 0 && rank[order[i]] < 3; ++i, --excess) {
                closing[order[i]] = true;
                // What the system still holds of a reply not taken is dropped with it.
                if (connections[order[i]].phase == Phase::Reply)
                    abortConnection(connections[order[i]].sock);
                else
                    closeConnection(connections[order[i]].sock);
            }
            std::size_t i = 0;
            std::erase_if(connections, [&](const Connection&) { return closing[i++]; });
        }
    }

    void readRequests() {
        std::vector<Connection> connections;
        std::vector<pollfd> polled;
        Clock::time_point trimAt = Clock::time_point::max();
        std::vector<Connection> arrived;
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                arrived.swap(m_arrived);
                // Given back once large requests have stopped coming for a while: trimming under a
                // stream of them would only make the next ones fault their pages in again.
                if (m_trimDue && Clock::now() >= m_lastLarge + kQuietBeforeTrim) {
                    m_trimDue = false;
                    m_workers.enqueue([] { ::malloc_trim(0); });
                }
                trimAt = m_trimDue ? m_lastLarge + kQuietBeforeTrim : Clock::time_point::max();
            }
            // Sent with the lock free: the workers handing their connections back and the
            // accepting thread need it, and a crowd of replies takes a while to send.
            // A request may have come whole with the previous one.
            for (Connection& connection : arrived) {
                if (!connection.keptAlive)
                    m_newest = connection.sock;
                settle(connection, connection.unsent.empty() ? look(connection) : sendUnsent(connection),
                       connections);
            }
            arrived.clear();
            keepWithinCap(connections);

            const Clock::time_point now = Clock::now();
            const bool crowded =
                std::size_t(std::count_if(connections.begin(), connections.end(), [](const Connection& c) {
                    return c.phase == Phase::Request;
                })) > m_limits.workers;
            Clock::time_point next = std::min(now + m_limits.idle, trimAt);
            // Past the cap, a body or a reply kept for it is looked at again as soon as it stops
            // moving, so that it goes then even when no new connection comes to make room for.
            const bool overCap = connections.size() > cap();
            std::vector<Connection> still;
            still.reserve(connections.size());
            for (Connection& connection : connections) {
                if (overCap)
                    if (const Clock::time_point kept = keptUntil(connection, now); kept > now)
                        next = std::min(next, kept);
                const Clock::time_point at = closesAt(connection, crowded);
                if (at > now) {
                    next = std::min(next, at);
                    still.push_back(std::move(connection));
                } else if (connection.phase == Phase::Reply) {
                    abortConnection(connection.sock);
                } else if (connection.phase == Phase::Closing) {
                    closeConnection(connection.sock);
                } else {
                    overdue(connection, now, still);
                }
            }
            connections = std::move(still);
            m_server.m_held.store(connections.size(), std::memory_order_relaxed);

            polled.assign(1, pollfd{m_wake, POLLIN, 0});
            for (const Connection& connection : connections)
                polled.push_back(
                    {connection.sock, short(connection.phase == Phase::Reply ? POLLOUT : POLLIN), 0});
            if (::poll(polled.data(), nfds_t(polled.size()), millisecondsOf(next - now) + 1) < 0)
                continue;
            if (polled[0].revents != 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t drained = ::read(m_wake, &count, sizeof count);
            }
            still.clear();
            std::size_t bodyBytesLeft = kBodyBytesPerTurn;
            // Each turn starts its bodies elsewhere, so that all of them move on.
            const std::size_t first = connections.empty() ? 0 : ++m_turn % connections.size();
            for (std::size_t k = 0; k < connections.size(); ++k) {
                const std::size_t i = (first + k) % connections.size();
                Connection& connection = connections[i];
                Read read = Read::Waiting;
                if (polled[i + 1].revents != 0) {
                    switch (connection.phase) {
                    case Phase::Request:
                        // Heads are small and each may be a customer's whole request; bodies share
                        // what is left of the turn.
                        if (connection.requestEnd == 0) {
                            read = receive(connection, kMaxHead + 1);
                        } else if (bodyBytesLeft > 0) {
                            const std::size_t had = connection.received.size();
                            read = receive(connection, kReadChunk * kReadsPerTurn);
                            bodyBytesLeft -= std::min(bodyBytesLeft, connection.received.size() - had);
                        }
                        break;
                    case Phase::Reply:
                        read = sendUnsent(connection);
                        break;
                    case Phase::Closing:
                        read = drain(connection, m_chunk);
                        break;
                    }
                }
                settle(connection, read, still);
            }
            connections = std::move(still);
        }
        std::lock_guard lock(m_mutex);
        for (const Connection& connection : connections)
            closeConnection(connection.sock);
        for (const Connection& connection : m_arrived)
            closeConnection(connection.sock);
        m_arrived.clear();
        m_server.m_held.store(0, std::memory_order_relaxed);
    }

    HttpServer& m_server;
    ConnectionLimits m_limits;
    std::size_t m_maxBody;
    WorkerPool m_workers;
    int m_wake;
    std::thread m_reader;
    std::array<char, kReadChunk> m_chunk{};
    std::mutex m_mutex;
    bool m_stopping = false;
    std::atomic<bool> m_repliesCut{false};
    std::vector<Connection> m_arrived;
    // When a large request was last answered, and whether memory is to be given back since.
    Clock::time_point m_lastLarge;
    bool m_trimDue = false;
    std::size_t m_turn = 0;
    // The connection accepted last, which the cap makes room for: handed back by a worker later, a
    // connection is no newer.
    socket_t m_newest = INVALID_SOCKET;
};

// What the library's loop hands its connections to. The library makes one each time its loop runs
// and ends it when the loop ends; the connections it hands on outlive a loop that ended on an
// accept error and end only when the port stops listening.
class LoopQueue final : public httplib::TaskQueue {
public:
    LoopQueue(Connections& connections, std::function<void()> taken)
        : m_connections(connections), m_taken(std::move(taken)) {}

    void enqueue(std::function<void()> fn) override {
        m_taken();
        m_connections.enqueue(std::move(fn));
    }
    void shutdown() override {}

private:
    Connections& m_connections;
    std::function<void()> m_taken;
};

} // namespace http_connections

HttpServer::HttpServer(ConnectionLimits limits)
    : m_limits(std::move(limits)), m_replyBudget(m_limits.heldReplyBytes) {
    if (m_limits.maxWaiting == 0)
        m_limits.maxWaiting = http_connections::waitingCapFor(m_limits.workers);
    // Every reply passes through it last: it answers a range and says the reply's true length.
    set_post_routing_handler(http_connections::frame);
    new_task_queue = [this] {
        return new http_connections::LoopQueue(*m_connections, [this] {
            if (m_refusing) {
                m_refusing = false;
                m_log("HTTP port: taking connections again");
            }
        });
    };
}

HttpServer::~HttpServer() {
    if (m_listenSocket != INVALID_SOCKET)
        ::close(m_listenSocket);
}

int HttpServer::bindPort(const std::string& host, int port) {
    const int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
    if (bound <= 0)
        return -1;
    m_listenSocket = svr_sock_.exchange(INVALID_SOCKET);
    // The library listens with a queue of 5 connections not yet accepted; a burst beyond it (a
    // screen's pictures, a crowd) has its connects dropped and tried again a second later, so the
    // queue is made as long as the system allows.
    ::listen(m_listenSocket, SOMAXCONN);
    return bound;
}

void HttpServer::listenUntilStopped(std::chrono::milliseconds retry, Log log) {
    m_log = std::move(log);
    m_connections = std::make_unique<http_connections::Connections>(*this, m_limits, payload_max_length_);
    std::unique_lock lock(m_listenMutex);
    while (!m_stopListening) {
        // The library closes the socket its loop ran on: it gets a copy, and the port keeps its own,
        // so that the port is never free for another and connections queue on it meanwhile.
        const socket_t copy = ::listen(m_listenSocket, SOMAXCONN) == 0
                                  ? ::fcntl(m_listenSocket, F_DUPFD_CLOEXEC, 0)
                                  : INVALID_SOCKET;
        int error = errno;
        if (copy != INVALID_SOCKET) {
            svr_sock_ = copy;
            lock.unlock();
            // True only when the library's own stop() ended it.
            const bool stopped = listen_after_bind();
            error = errno;
            lock.lock();
            if (stopped)
                break;
        }
        if (m_stopListening)
            break;
        if (!m_refusing) {
            m_refusing = true;
            m_log("HTTP port: cannot take a connection (" + std::string(std::strerror(error)) +
                  "); listening again every " + std::to_string(retry.count()) + " ms until it can");
        }
        m_listenWake.wait_for(lock, retry, [this] { return m_stopListening; });
    }
    lock.unlock();
    // The workers hand their connections back through m_connections until they end.
    m_connections->shutdown();
    m_connections.reset();
    lock.lock();
    ::close(m_listenSocket);
    m_listenSocket = INVALID_SOCKET;
}

void HttpServer::stopListening() {
    {
        std::lock_guard lock(m_listenMutex);
        m_stopListening = true;
        // Wakes the library's accept (its socket is a copy of this one), or makes it return at once.
        if (m_listenSocket != INVALID_SOCKET)
            ::shutdown(m_listenSocket, SHUT_RDWR);
    }
    m_listenWake.notify_all();
}

std::size_t HttpServer::heldConnections() const {
    return m_held.load(std::memory_order_relaxed);
}

bool HttpServer::process_and_close_socket(socket_t sock) {
    // A reply goes out as its head and then its body: with Nagle's algorithm the body would wait
    // for the client to acknowledge the head, which a client delays by up to 40 ms, so that every
    // reply on a kept-alive connection came that much late.
    const int noDelay = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    // The system would grow a connection's send buffer to megabytes for a client that does not
    // read, copying most of each large reply into it outside the held total: a crowd of them made
    // the workers spend their time filling the system's buffers, and held gigabytes there.
    const int sendBuffer = http_connections::kSendBuffer;
    ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    m_connections->await(sock, {}, keep_alive_max_count_);
    return true;
}

void HttpServer::serve(socket_t sock, std::string request, std::string leftover, std::size_t requestsLeft) {
    const std::string range = http_connections::takeRange(request);
    http_connections::ConnectionStream stream(sock, std::move(request), m_connections->repliesCut(),
                                              m_replyBudget);
    bool closed = false;
    const bool ok = process_request(stream, requestsLeft <= 1, closed, [&range](httplib::Request& parsed) {
        // The ranges are the back-end's to answer (frame()), from the header the reader took out:
        // whatever the library read of one, it answers none itself.
        parsed.ranges.clear();
        if (!range.empty())
            parsed.set_header("Range", range);
    });
    http_connections::UnsentBytes unsent = stream.takeUnsent();
    const bool more = ok && !closed && requestsLeft > 1 && !stream.failed();
    if (more || (!unsent.empty() && !stream.failed()))
        m_connections->await(sock, std::move(leftover), more ? requestsLeft - 1 : 0, std::move(unsent), true,
                             stream.sent());
    else if (stream.failed())
        // A reply cut short: what the system still holds of it is dropped, so that a client that
        // does not read learns at once and holds nothing of the back-end's.
        http_connections::abortConnection(sock);
    else
        http_connections::closeConnection(sock);
}
