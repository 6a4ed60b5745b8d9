#pragma once

// How the reader of requests reads a request's head: where it ends, how its body is framed, and the
// Range header it takes out for the back-end's own range handling. The library reads the head again
// once the whole request has come, from what the reader hands it; so that the two never read one
// request two ways, a head that the library could read otherwise is refused: every line ends in
// CRLF and no CR stands alone, the request line and each field line have their plain shape, and a
// body's framing is said once, by one Content-Length of digits or by a Transfer-Encoding alone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace http_connections {

// Header names compare regardless of case.
bool sameName(std::string_view a, std::string_view b);

// A run of decimal digits; a number past any length reads as the largest. None for anything else.
std::optional<std::uint64_t> numberOf(std::string_view digits);

// What has arrived of a request, up to the end of its head.
struct HeadSearch {
    enum class State { Waiting, Whole, Refused };
    State state = State::Waiting;
    // Whole: where the head ends, after its blank line. Waiting: where the search goes on once more
    // has arrived.
    std::size_t at = 0;
};

// Looks for the end of the head in `received` from `from` on (0, or where the last search said).
// Refused as soon as a line ends in LF alone or a CR stands alone.
HeadSearch findHeadEnd(std::string_view received, std::size_t from);

// How the body of a request whose head findHeadEnd() found whole is framed.
struct Framing {
    enum class Body { Length, Chunked, Refused };
    Body body = Body::Refused;
    std::uint64_t length = 0;
};

Framing framingOf(std::string_view head);

// Takes the Range header lines out of a request whose head findHeadEnd() found whole, and returns
// the first one's value. The library would read the header with a regular expression that costs a
// worker a quarter of a second for the 800 ranges one header line holds, and would answer every
// range it reads, each as long as the whole reply: the back-end reads the header itself, once it
// knows the reply (see frame()).
std::string takeRange(std::string& request);

} // namespace http_connections
