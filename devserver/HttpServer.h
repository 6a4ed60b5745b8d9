#pragma once

// The back-end's HTTP server: cpp-httplib's routing and request handling, with connections served
// so that those that send nothing cannot keep a real request waiting for a worker.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <httplib.h>

struct ConnectionLimits {
    // Every open connection holds a worker while it waits for its request.
    std::size_t workers = 128;
    // How long a connection may wait before a request (the first or the next) and how long one read
    // or write of a request may take.
    std::chrono::milliseconds idle{5000};
    // While connections wait for a worker, one that has sent nothing for this long gives its worker up.
    std::chrono::milliseconds idleWhenCrowded{1000};
};

namespace http_connections {
class ConnectionPool;
}

class HttpServer : public httplib::Server {
public:
    explicit HttpServer(ConnectionLimits limits);

private:
    // Replaces the library's loop over one connection's requests, whose wait for a request is blind
    // to connections queued for a worker.
    bool process_and_close_socket(socket_t sock) override;
    // Whether the connection has sent the start of a request before its time ran out.
    bool awaitRequest(socket_t sock, std::chrono::steady_clock::time_point idleSince) const;

    ConnectionLimits m_limits;
    // The pool of the running listen loop; the library makes it and owns it.
    std::atomic<http_connections::ConnectionPool*> m_pool{nullptr};
};
