#pragma once

// The ranges of a reply's bytes that a Range header asks for, and the framing every reply gets last:
// the back-end answers ranges itself, and says every reply's true length.
#include <cstddef>
#include <cstdint>
#include <httplib.h>
#include <limits>
#include <optional>
#include <string_view>

namespace http_connections {

// The one range of bytes a Range header asks for: [first, last], or with no first the last `last`
// bytes. None when the header asks for more than one range, or is not one we read: the whole reply
// is sent then, as a server may do for any Range header.
struct ByteRange {
    std::optional<std::uint64_t> first;
    std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
};

std::optional<ByteRange> byteRangeOf(std::string_view header);

// Hands the library a provider of `length` bytes from `from` on of `provider`'s, which writes no
// more than it is asked for and ends the reply when it writes nothing: the reply's bytes are then
// always what its Content-Length says, and a provider that has nothing to give never keeps its
// worker turning. Whatever the library asks, `provider` is asked for nothing outside the part: a
// request the library reads otherwise than the back-end may at worst get a reply cut short.
httplib::ContentProvider boundedProvider(httplib::ContentProvider provider, std::size_t from,
                                         std::size_t length);

// Every reply the library sends passes here last: a single range of a whole 200 reply is answered
// (206, or 416 when it starts at or past the end), and the Content-Length says how many bytes follow.
void frame(const httplib::Request& request, httplib::Response& response);

} // namespace http_connections
