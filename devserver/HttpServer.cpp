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

// What the system may hold of a reply whose client has not been seen taking any (it keeps twice
// this for its own bookkeeping): enough for a small reply at once. Once the client takes some, the
// system sizes the buffer to the link again, as it does for any connection; a reply that stops
// moving has it made small again, so that a crowd that does not read holds little of the system's.
constexpr int kSendBuffer = 128 * 1024;
// What a client must have taken of a reply before it counts as one that reads: more than the
// receive buffer of a client that does not read.
constexpr std::size_t kReadsAfter = 2 * kSendBuffer;
#ifndef SO_BUF_LOCK
constexpr int SO_BUF_LOCK = 72;
#endif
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
// While a worker waits for room in the held total, how often the reader looks again at what the
// other workers gave back.
constexpr std::chrono::milliseconds kRoomAgain{50};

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

bool ReplyBudget::hold(const std::string& buffer) {
    std::lock_guard lock(m_sharedMutex);
    const auto it = m_holders.find(&buffer);
    if (it != m_holders.end()) {
        ++it->second;
        return true;
    }
    if (!take(buffer.size()))
        return false;
    m_holders.emplace(&buffer, 1);
    return true;
}

void ReplyBudget::release(const std::string& buffer) {
    std::lock_guard lock(m_sharedMutex);
    const auto it = m_holders.find(&buffer);
    if (it == m_holders.end() || --it->second > 0)
        return;
    m_holders.erase(it);
    giveBack(buffer.size());
}

std::size_t ReplyBudget::costOf(const std::string& buffer) {
    std::lock_guard lock(m_sharedMutex);
    return m_holders.contains(&buffer) ? 0 : buffer.size();
}

// The buffer that the content provider running on this thread sends from, while it sends.
thread_local const std::shared_ptr<const std::string>* t_sending = nullptr;

httplib::ContentProvider sharedContent(std::shared_ptr<const std::string> bytes) {
    return [bytes = std::move(bytes)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset > bytes->size())
            return false;
        const auto* before = std::exchange(t_sending, &bytes);
        const bool written = sink.write(bytes->data() + offset, std::min(length, bytes->size() - offset));
        t_sending = before;
        return written;
    };
}

// A piece of a reply not taken yet, counted in the reply budget for as long as it is held: a copy
// of bytes that the worker had only for the moment, or a part of a buffer that replies share.
class HeldPiece {
public:
    // Nothing, when the budget has no room for it.
    static std::optional<HeldPiece> copied(ReplyBudget& budget, const char* data, std::size_t size) {
        // Counted before it is copied.
        if (!budget.take(size))
            return std::nullopt;
        return HeldPiece(budget, std::make_shared<const std::string>(data, size), 0, size, false);
    }
    static std::optional<HeldPiece> shared(ReplyBudget& budget, std::shared_ptr<const std::string> buffer,
                                           std::size_t from, std::size_t size) {
        if (!budget.hold(*buffer))
            return std::nullopt;
        return HeldPiece(budget, std::move(buffer), from, from + size, true);
    }

    HeldPiece() = default;
    HeldPiece(HeldPiece&& other) noexcept
        : m_budget(other.m_budget), m_bytes(std::move(other.m_bytes)), m_from(other.m_from),
          m_end(other.m_end), m_shared(other.m_shared) {}
    HeldPiece& operator=(HeldPiece&& other) noexcept {
        if (this != &other) {
            release();
            m_budget = other.m_budget;
            m_bytes = std::move(other.m_bytes);
            m_from = other.m_from;
            m_end = other.m_end;
            m_shared = other.m_shared;
        }
        return *this;
    }
    ~HeldPiece() { release(); }

    const char* data() const { return m_bytes->data() + m_from; }
    std::size_t size() const { return m_end - m_from; }
    void consume(std::size_t count) { m_from += count; }

private:
    HeldPiece(ReplyBudget& budget, std::shared_ptr<const std::string> bytes, std::size_t from,
              std::size_t end, bool shared)
        : m_budget(&budget), m_bytes(std::move(bytes)), m_from(from), m_end(end), m_shared(shared) {}

    void release() {
        if (!m_bytes)
            return;
        if (m_shared)
            m_budget->release(*m_bytes);
        else
            m_budget->giveBack(m_bytes->size());
        m_bytes.reset();
    }

    ReplyBudget* m_budget = nullptr;
    std::shared_ptr<const std::string> m_bytes;
    std::size_t m_from = 0;
    std::size_t m_end = 0;
    bool m_shared = false;
};

// The part of a reply that its client has not taken yet, counted in the reply budget for as long
// as it is held, whichever thread holds it.
class UnsentBytes {
public:
    UnsentBytes() = default;
    explicit UnsentBytes(ReplyBudget& budget) : m_budget(&budget) {}
    UnsentBytes(UnsentBytes&& other) noexcept
        : m_budget(other.m_budget), m_pieces(std::move(other.m_pieces)),
          m_next(std::exchange(other.m_next, 0)) {
        other.m_pieces.clear();
    }
    UnsentBytes& operator=(UnsentBytes&& other) noexcept {
        if (this != &other) {
            m_budget = other.m_budget;
            m_pieces = std::move(other.m_pieces);
            m_next = std::exchange(other.m_next, 0);
            other.m_pieces.clear();
        }
        return *this;
    }

    // Keeps `size` more bytes, a reference to them when they lie in `shared`; false, keeping nothing
    // more, when the budget has no room for them, with what they would count in `needed`.
    bool append(const char* data, std::size_t size, const std::shared_ptr<const std::string>* shared,
                std::size_t& needed) {
        if (m_budget == nullptr)
            return false;
        std::optional<HeldPiece> piece =
            shared ? HeldPiece::shared(*m_budget, *shared, std::size_t(data - (*shared)->data()), size)
                   : HeldPiece::copied(*m_budget, data, size);
        if (!piece) {
            needed = shared ? m_budget->costOf(**shared) : size;
            return false;
        }
        m_pieces.push_back(std::move(*piece));
        return true;
    }

    bool empty() const { return m_next == m_pieces.size(); }
    // The bytes to send next.
    const char* data() const { return m_pieces[m_next].data(); }
    std::size_t size() const { return m_pieces[m_next].size(); }
    // The client took `count` bytes of those; a piece taken whole no longer counts.
    void consume(std::size_t count) {
        m_pieces[m_next].consume(count);
        if (m_pieces[m_next].size() == 0)
            m_pieces[m_next++] = {};
    }

private:
    ReplyBudget* m_budget = nullptr;
    std::vector<HeldPiece> m_pieces;
    std::size_t m_next = 0;
};

// One request on a connection: the request as the reader of requests received it, whole, and the
// reply. Nothing is read from the socket here, and the reply goes out only as far as the socket
// takes it at once: what the client has not taken is kept for the reader, which sends it as the
// client reads, so no worker waits for a client that sends or reads slowly. What is kept counts in
// the reply budget from the moment it is kept; when the budget has no room, the reader is asked to
// make some, and a reply it cannot make room for is cut and its connection closed.
class ConnectionStream final : public httplib::Stream {
public:
    using MakeRoom = std::function<bool(std::size_t bytes, Clock::time_point until)>;

    // `stopping` turns true once the server stops: from then on a reply is not kept for a client
    // that does not take it, since the connection is closed as its worker ends.
    ConnectionStream(socket_t sock, std::string request, const std::atomic<bool>& stopping,
                     ReplyBudget& budget, MakeRoom makeRoom, Clock::duration roomWait)
        : m_sock(sock), m_request(std::move(request)), m_unsent(budget), m_stopping(stopping),
          m_makeRoom(std::move(makeRoom)), m_roomWait(roomWait) {}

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
        if (sent < size && !keep(ptr + sent, size - sent)) {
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
    // Keeps what the socket did not take, by reference when it lies in the buffer being sent from.
    bool keep(const char* data, std::size_t size) {
        if (m_stopping.load(std::memory_order_relaxed))
            return false;
        const std::shared_ptr<const std::string>* shared =
            t_sending != nullptr && data >= (*t_sending)->data() &&
                    data + size <= (*t_sending)->data() + (*t_sending)->size()
                ? t_sending
                : nullptr;
        const auto until = Clock::now() + m_roomWait;
        for (std::size_t needed = 0; !m_unsent.append(data, size, shared, needed);)
            if (!m_makeRoom(needed, until))
                return false;
        return true;
    }

    socket_t m_sock;
    std::string m_request;
    std::size_t m_begin = 0;
    UnsentBytes m_unsent;
    std::size_t m_sent = 0;
    bool m_failed = false;
    const std::atomic<bool>& m_stopping;
    MakeRoom m_makeRoom;
    // How long a reply may wait for room in the held total before it is cut.
    Clock::duration m_roomWait;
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

    // Called by a worker whose reply the held total has no room for: the reader ends the replies
    // whose clients have taken nothing for longest, as many as leave room for `bytes` more, none
    // that moved within the last second; a worker waits for such a one, or for room, until `until`.
    // Whether there is room now; the worker then tries again.
    bool makeRoom(std::size_t bytes, Clock::time_point until) {
        std::unique_lock lock(m_mutex);
        if (m_stopping)
            return false;
        m_roomWanted = std::max(m_roomWanted, bytes);
        const std::uint64_t asked = ++m_roomAsked;
        wake();
        return m_roomMade.wait_until(lock, until, [&] { return m_roomDone >= asked || m_stopping; }) &&
               !m_stopping;
    }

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
        connection.checkedAt = connection.since;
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
        // The part of a reply the client has not taken yet, how much of the reply the system has
        // taken for it and how much of that the client has acknowledged, when it last took
        // something, and when that was last asked of the system.
        UnsentBytes unsent;
        std::size_t taken = 0;
        std::size_t acked = 0;
        Clock::time_point takenAt{};
        Clock::time_point checkedAt{};
        // What the socket's send buffer is known to be: the system's to size, kept small, or not yet
        // known (a kept-alive connection's first reply).
        enum class Buffer { Unknown, Sized, Small } buffer = Buffer::Unknown;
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

    // Asks the system how much of the reply the client has acknowledged: one that reads slowly
    // takes from the system's buffer long before that has room for more of the reply. Once the
    // client has taken more than a small buffer holds, which one that does not read cannot (its own
    // receive buffer is smaller), the system sizes the send buffer to the link again.
    static void checkTaken(Connection& connection, Clock::time_point now) {
        connection.checkedAt = now;
        int queued = 0;
        if (::ioctl(connection.sock, TIOCOUTQ, &queued) != 0 || queued < 0)
            return;
        const std::size_t acked = connection.taken - std::min(connection.taken, std::size_t(queued));
        if (acked <= connection.acked)
            return;
        connection.acked = acked;
        connection.takenAt = now;
        if (connection.buffer != Connection::Buffer::Sized && acked > kReadsAfter) {
            const int unlocked = 0;
            ::setsockopt(connection.sock, SOL_SOCKET, SO_BUF_LOCK, &unlocked, sizeof unlocked);
            connection.buffer = Connection::Buffer::Sized;
        }
    }

    // A reply whose client has taken nothing for a moment gets no more of the system's memory.
    static void keepSmallWhileStalled(Connection& connection, Clock::time_point now) {
        if (connection.phase != Phase::Reply || connection.buffer == Connection::Buffer::Small ||
            now < connection.takenAt + kBodyStall)
            return;
        checkTaken(connection, now);
        if (now < connection.takenAt + kBodyStall)
            return;
        ::setsockopt(connection.sock, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
        connection.buffer = Connection::Buffer::Small;
    }

    // When a request whose head has come, or a reply, ends unless something more of it moves.
    Clock::time_point stallsAt(const Connection& connection) const {
        if (connection.phase == Phase::Reply)
            return connection.takenAt + m_limits.idle;
        return std::max(connection.headAt, connection.bodyAt) + m_limits.idle;
    }

    // When the connection is closed unless its request has arrived, or its reply been taken.
    Clock::time_point closesAt(const Connection& connection, bool crowded) const {
        if (connection.phase == Phase::Closing)
            return connection.since + kLinger;
        if (connection.phase == Phase::Reply || connection.requestEnd != 0)
            return stallsAt(connection);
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
        while (!connection.unsent.empty()) {
            const ssize_t sent = ::send(connection.sock, connection.unsent.data(), connection.unsent.size(),
                                        MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return Read::Waiting;
            if (sent <= 0)
                return Read::Closed;
            connection.unsent.consume(std::size_t(sent));
            connection.taken += std::size_t(sent);
            connection.takenAt = Clock::now();
            if (connection.buffer != Connection::Buffer::Sized)
                checkTaken(connection, connection.takenAt);
        }
        if (connection.requestsLeft == 0)
            return Read::Closed;
        connection.unsent = {};
        connection.taken = 0;
        connection.acked = 0;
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
        if (read == Read::Waiting && connection.requestEnd != 0 && bytesWaiting(connection.sock) > 0)
            read = receive(connection, connection.requestEnd);
        if (read != Read::Waiting)
            settle(connection, read, still);
        else if (now >=
                 (connection.requestEnd != 0 ? stallsAt(connection) : connection.since + m_limits.idle))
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
    // was taken) within the last moment, and it has come at the floor rate since its head (or since
    // the reply was handed on). One that stalls or crawls holds a descriptor as a half-sent head
    // does. Judged by what the socket holds too. A time not after `now`: it does not count as moving.
    Clock::time_point keptUntil(const Connection& connection, Clock::time_point now) const {
        const auto atFloor = [](std::size_t bytes) {
            return std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(bytes) / kFloorRate));
        };
        if (connection.phase == Phase::Reply)
            return std::min({connection.takenAt + kBodyStall, connection.since + atFloor(connection.taken),
                             stallsAt(connection)});
        if (connection.phase != Phase::Request || connection.requestEnd == 0)
            return now;
        const Clock::time_point deadline = stallsAt(connection);
        const std::size_t waiting = bytesWaiting(connection.sock);
        const std::size_t body = connection.received.size() - connection.headSize + waiting;
        const std::size_t length = connection.requestEnd - connection.headSize;
        if (body >= length)
            return deadline;
        if (waiting == 0 && connection.received.size() <= connection.headSize)
            return now;
        const Clock::time_point lastCame = waiting > 0 ? now : connection.bodyAt;
        return std::min({lastCame + kBodyStall, connection.headAt + atFloor(body), deadline});
    }

    // Ends the replies whose clients have taken nothing for longest, those that took nothing within
    // the last second, until the held total has room for `bytes` more: a reply shared with others
    // leaves its bytes held until the last of them goes. The earliest time to try again, or the
    // least time point once there is room.
    Clock::time_point endStalledReplies(std::vector<Connection>& connections, std::size_t bytes) {
        const ReplyBudget& budget = m_server.m_replyBudget;
        if (budget.hasRoomFor(bytes))
            return Clock::time_point::min();
        const Clock::time_point now = Clock::now();
        Clock::time_point again = now + kRoomAgain;
        std::vector<std::size_t> stalled;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            Connection& connection = connections[i];
            if (connection.phase != Phase::Reply)
                continue;
            checkTaken(connection, now);
            if (now >= connection.takenAt + kBodyStall)
                stalled.push_back(i);
            else
                again = std::min(again, connection.takenAt + kBodyStall);
        }
        // What the system has taken is seen only when asked, so several may be seen to move at one
        // moment: of those, the one handed on first has waited longest.
        std::sort(stalled.begin(), stalled.end(), [&](std::size_t a, std::size_t b) {
            return std::pair(connections[a].takenAt, connections[a].since) <
                   std::pair(connections[b].takenAt, connections[b].since);
        });
        std::vector<bool> ended(connections.size());
        for (const std::size_t i : stalled) {
            if (budget.hasRoomFor(bytes))
                break;
            ended[i] = true;
            abortConnection(connections[i].sock);
            connections[i].unsent = {};
        }
        std::size_t i = 0;
        std::erase_if(connections, [&](const Connection&) { return ended[i++]; });
        return budget.hasRoomFor(bytes) ? Clock::time_point::min() : again;
    }

    // Past the cap, connections are closed in this order, the longest waiting first within each:
    // those being closed anyway, those that have not sent a whole head or whose body does not come,
    // then kept-alive ones that have sent nothing since their last reply. A request whose body is
    // on its way, a reply being taken, and the connection accepted last, which the cap makes room
    // for, are never closed for another client's crowd.
    void keepWithinCap(std::vector<Connection>& connections) {
        if (connections.size() > cap()) {
            // Judged by what each has sent, or taken, not by what this thread has seen of it yet.
            const Clock::time_point now = Clock::now();
            std::vector<Connection> still;
            still.reserve(connections.size());
            for (Connection& connection : connections) {
                if (connection.phase == Phase::Reply && now >= connection.takenAt + kBodyStall)
                    checkTaken(connection, now);
                settle(connection,
                       connection.phase == Phase::Request && connection.requestEnd == 0 &&
                               bytesWaiting(connection.sock) > 0
                           ? receive(connection, kMaxHead + 1)
                           : Read::Waiting,
                       still);
            }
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
            std::uint64_t roomAsked = 0;
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping)
                    break;
                arrived.swap(m_arrived);
                m_pendingRoom = std::max(m_pendingRoom, std::exchange(m_roomWanted, 0));
                roomAsked = m_roomAsked;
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
            // Until there is room, looked at again as the stalled replies' second passes, and now
            // and then for what the workers give back.
            Clock::time_point roomAgain = Clock::time_point::max();
            if (m_pendingRoom > 0) {
                roomAgain = endStalledReplies(connections, m_pendingRoom);
                if (roomAgain == Clock::time_point::min()) {
                    roomAgain = Clock::time_point::max();
                    m_pendingRoom = 0;
                    {
                        std::lock_guard lock(m_mutex);
                        m_roomDone = roomAsked;
                    }
                    m_roomMade.notify_all();
                }
            }

            const Clock::time_point now = Clock::now();
            const bool crowded =
                std::size_t(std::count_if(connections.begin(), connections.end(), [](const Connection& c) {
                    return c.phase == Phase::Request;
                })) > m_limits.workers;
            Clock::time_point next = std::min({now + m_limits.idle, trimAt, roomAgain});
            // Past the cap, a body or a reply kept for it is looked at again as soon as it stops
            // moving, so that it goes then even when no new connection comes to make room for.
            const bool overCap = connections.size() > cap();
            std::vector<Connection> still;
            still.reserve(connections.size());
            for (Connection& connection : connections) {
                keepSmallWhileStalled(connection, now);
                if (connection.phase == Phase::Reply && connection.buffer != Connection::Buffer::Small)
                    next = std::min(next, connection.takenAt + kBodyStall);
                if (overCap)
                    if (const Clock::time_point kept = keptUntil(connection, now); kept > now)
                        next = std::min(next, kept);
                // A reply's client may have taken some from the system's buffer meanwhile.
                if (connection.phase == Phase::Reply && closesAt(connection, crowded) <= now &&
                    connection.checkedAt < now)
                    checkTaken(connection, now);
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
        m_roomMade.notify_all();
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
    // What the workers waiting for room in the held total ask for, how many times they asked, and
    // how many of those the reader has answered (here, and as the reader alone sees it).
    std::size_t m_roomWanted = 0;
    std::uint64_t m_roomAsked = 0;
    std::uint64_t m_roomDone = 0;
    // The most that waiting workers want room for; the reader's own.
    std::size_t m_pendingRoom = 0;
    std::condition_variable m_roomMade;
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
    // the workers spend their time filling the system's buffers, and held gigabytes there. The
    // buffer is the system's to size again as soon as the client takes some of a reply.
    const int sendBuffer = http_connections::kSendBuffer;
    ::setsockopt(sock, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    m_connections->await(sock, {}, keep_alive_max_count_);
    return true;
}

void HttpServer::serve(socket_t sock, std::string request, std::string leftover, std::size_t requestsLeft) {
    const std::string range = http_connections::takeRange(request);
    http_connections::ConnectionStream stream(
        sock, std::move(request), m_connections->repliesCut(), m_replyBudget,
        [this](std::size_t bytes, http_connections::Clock::time_point until) {
            return m_connections->makeRoom(bytes, until);
        },
        m_limits.idle);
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
