#pragma once

// The back-end's HTTP server: cpp-httplib's routing and request handling, with connections served
// so that those that send nothing, only part of a request, or their body slowly cannot keep a real
// request waiting for a worker, nor the server from stopping.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

struct ConnectionLimits {
    // A connection holds a worker only once its whole request (head and body) has arrived, until
    // its reply is sent.
    std::size_t workers = 128;
    // How long a connection may wait for the whole head of its request (the first or the next one),
    // how long a body may go with nothing of it coming (its request then hears 408), and how long a
    // client may go taking nothing of its reply. However long a body or a reply, one that keeps
    // moving is never ended for the time it takes.
    std::chrono::milliseconds idle{5000};
    // While more connections wait for their request than there are workers, one that has sent
    // nothing for this long is closed.
    std::chrono::milliseconds idleWhenCrowded{1000};
    // How many connections may wait for their request or for their reply to be taken; past it
    // those that have sent no whole head are closed, then idle kept-alive ones. 0: what the
    // descriptor limit leaves beside the workers' connections.
    std::size_t maxWaiting = 0;
    // What the replies that clients have not taken yet may hold in memory together, wherever they
    // are. A reply that would pass it makes room by ending the replies whose clients have taken
    // nothing for longest; when none has stalled, it is not kept, and its connection is closed.
    std::size_t heldReplyBytes = std::size_t(256) * 1024 * 1024;
    // The connections of another port of the process (the chat server's), which share that budget.
    std::function<std::size_t()> heldElsewhere;
};

namespace http_connections {
class Connections;

// The bytes that replies not yet taken by their clients hold in memory, counted against one total
// wherever they are: being written by a worker, on their way to the reader, or waiting for the
// client to take them. A buffer that replies share (a picture) counts once, however many hold it.
class ReplyBudget {
public:
    explicit ReplyBudget(std::size_t total) : m_total(total) {}

    // Counts `bytes` more, unless that would pass the total.
    bool take(std::size_t bytes);
    void giveBack(std::size_t bytes) { m_held.fetch_sub(bytes, std::memory_order_relaxed); }
    // Counts one more holder of `buffer`, its bytes only when it is the first, unless that would
    // pass the total. The holder keeps the buffer alive until release().
    bool hold(const std::string& buffer);
    void release(const std::string& buffer);
    // What one more holder of `buffer` would count.
    std::size_t costOf(const std::string& buffer);
    // Whether `bytes` more would fit now.
    bool hasRoomFor(std::size_t bytes) const {
        return bytes <= m_total - std::min(m_held.load(std::memory_order_relaxed), m_total);
    }
    // The most that was held at once.
    std::size_t most() const { return m_most.load(std::memory_order_relaxed); }

private:
    const std::size_t m_total;
    std::atomic<std::size_t> m_held{0};
    std::atomic<std::size_t> m_most{0};
    std::mutex m_sharedMutex;
    std::unordered_map<const std::string*, std::size_t> m_holders;
};

// Sends `bytes`, or the part of them the framing asks for, never a byte past their end. A reply
// its client does not take at once keeps a reference to them instead of a copy, so that a crowd
// asking for one picture holds it once.
httplib::ContentProvider sharedContent(std::shared_ptr<const std::string> bytes);
} // namespace http_connections

class HttpServer : public httplib::Server {
public:
    using Log = std::function<void(const std::string& line)>;

    explicit HttpServer(ConnectionLimits limits);
    ~HttpServer() override;

    // Binds host:port (0 picks a free port) and keeps the socket, on which connections queue from
    // now on. Returns the port, or -1.
    int bindPort(const std::string& host, int port);
    // Takes connections on the bound port, on the calling thread, until stopListening(). The
    // library's loop closes its socket and ends on an accept error other than running out of the
    // process's descriptors (the system's file table full, no buffers or memory): the port keeps its
    // own socket, says once through `log` that it cannot take connections, runs the loop on it
    // again after each `retry`, and says once that it takes them again. The connections it holds
    // are served meanwhile.
    void listenUntilStopped(std::chrono::milliseconds retry, Log log);
    // Ends listenUntilStopped() at once, whether its loop runs or waits to try again (or has yet to
    // start); from any thread.
    void stopListening();

    // How many connections may wait at once, this port's and the other's together.
    std::size_t connectionBudget() const { return m_limits.maxWaiting; }
    // How many connections wait now for their request or for their reply to be taken.
    std::size_t heldConnections() const;
    // The most that replies not yet taken have held in memory at once.
    std::size_t mostHeldReplyBytes() const { return m_replyBudget.most(); }

private:
    friend class http_connections::Connections;

    // Called by the library for each accepted connection: hands it to the reader of request heads.
    bool process_and_close_socket(socket_t sock) override;
    // Serves the request that has arrived whole on a worker, then hands the connection back to the
    // reader, with what came after the request and what the client has not yet taken of the
    // reply, or closes it.
    void serve(socket_t sock, std::string request, std::string leftover, std::size_t requestsLeft);

    ConnectionLimits m_limits;
    // The connections of listenUntilStopped(), which outlive a run of the library's loop. Used only
    // by the listen loop's own threads: others read the count below.
    std::unique_ptr<http_connections::Connections> m_connections;
    // How many connections the reader holds; the chat port's thread reads it.
    std::atomic<std::size_t> m_held{0};
    http_connections::ReplyBudget m_replyBudget;

    // The bound socket: the library's loop runs on a copy of it, which it closes when it ends.
    socket_t m_listenSocket = INVALID_SOCKET;
    std::mutex m_listenMutex;
    std::condition_variable m_listenWake;
    bool m_stopListening = false;
    // The loop ended on an accept error and no connection has been taken since; listen thread only.
    bool m_refusing = false;
    Log m_log;
};
