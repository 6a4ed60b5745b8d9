#pragma once

// How the reader of requests reads a request's head: where it ends, how its body is framed, and the
// Range header it takes out for the back-end's own range handling.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace http_connections {

// Where the request head in `received` ends, after its blank line (a line end, then CRLF or LF),
// looking from `from` on; npos while it has not arrived.
std::size_t headEnd(const std::string& received, std::size_t from);

// Header names compare regardless of case.
bool sameName(std::string_view a, std::string_view b);

// How a request's body is framed, read from its head as the library reads it: the first
// Transfer-Encoding and Content-Length headers count, the length as strtoull takes it.
struct Framing {
    std::uint64_t bodyLength = 0;
    bool chunked = false;
};

Framing framingOf(std::string_view head);

// Takes the Range header lines out of a request's head and returns the first one's value. The
// library would read the header with a regular expression that costs a worker a quarter of a second
// for the 800 ranges one header line holds, and would answer every range it reads, each as long as
// the whole reply: the back-end reads the header itself, once it knows the reply (see frame()).
std::string takeRange(std::string& request);

} // namespace http_connections
