/*
 * Reads a single Range header and gives every reply its framing. frame takes the body, or the
 * provider's declared length, and, for a 200 GET or HEAD with a readable range, cuts the body or
 * narrows the provider to the part asked for. It sets 206 with Content-Range, or 416 when the
 * range cannot be met. It then wraps any fixed-length provider in boundedProvider and always
 * rewrites Content-Length, except for chunked providers, which get Transfer-Encoding instead.
 */
#include "ByteRanges.h"

#include "RequestHead.h"

#include <algorithm>
#include <string>

namespace http_connections {

std::optional<ByteRange> byteRangeOf(std::string_view header) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.size() < kUnit.size() || !sameName(header.substr(0, kUnit.size()), kUnit))
        return std::nullopt;
    std::string_view spec = header.substr(kUnit.size());
    // A comma means several ranges, which are not read: no range comes back, so the whole reply is
    // sent.
    if (spec.find(',') != std::string_view::npos)
        return std::nullopt;
    while (!spec.empty() && (spec.front() == ' ' || spec.front() == '\t'))
        spec.remove_prefix(1);
    const std::size_t dash = spec.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view from = spec.substr(0, dash);
    const std::string_view to = spec.substr(dash + 1);
    ByteRange range;
    // A suffix form such as "bytes=-500" leaves `first` empty and `last` as the count of trailing
    // bytes wanted.
    if (from.empty()) {
        const std::optional<std::uint64_t> suffix = numberOf(to);
        if (!suffix)
            return std::nullopt;
        range.last = *suffix;
        return range;
    }
    range.first = numberOf(from);
    if (!range.first)
        return std::nullopt;
    // "bytes=100-" keeps `last` at its maximum, meaning to the end; "bytes=200-100" is refused, so
    // the whole reply is sent.
    if (!to.empty()) {
        const std::optional<std::uint64_t> last = numberOf(to);
        if (!last || *last < *range.first)
            return std::nullopt;
        range.last = *last;
    }
    return range;
}

httplib::ContentProvider boundedProvider(httplib::ContentProvider provider, std::size_t from,
                                         std::size_t length) {
    return [provider = std::move(provider), from, length](std::size_t offset, std::size_t asked,
                                                          httplib::DataSink& sink) {
        // Past the part nothing is written and false ends the reply.
        if (offset >= length)
            return false;
        // `left` is shared with the write below: each write is clipped to what remains of
        // `wanted`, so a provider that writes more than asked cannot push bytes past the part.
        const std::size_t wanted = std::min(asked, length - offset);
        std::size_t left = wanted;
        httplib::DataSink bounded;
        bounded.write = [&](const char* data, std::size_t size) {
            size = std::min(size, left);
            left -= size;
            return sink.write(data, size);
        };
        bounded.is_writable = [&] { return sink.is_writable(); };
        bounded.done = [&] { sink.done(); };
        // `left < wanted` makes a call in which the provider wrote nothing return false, so the
        // library stops instead of asking again.
        return provider(from + offset, wanted, bounded) && left < wanted;
    };
}

void frame(const httplib::Request& request, httplib::Response& response) {
    // A provider that has no length would be sent until it says it is done, with no length said.
    if (response.content_provider_ && response.content_length_ == 0 && !response.is_chunked_content_provider_)
        response.content_provider_ = nullptr;
    // The body takes precedence: the provider's length counts only when the body is empty.
    const bool provided = response.body.empty() && response.content_provider_;
    std::size_t length = provided ? response.content_length_ : response.body.size();
    std::size_t from = 0;
    const std::string header = request.get_header_value("Range");
    if (const std::optional<ByteRange> range = byteRangeOf(header);
        range && response.status == 200 && (request.method == "GET" || request.method == "HEAD") &&
        !response.is_chunked_content_provider_) {
        const std::uint64_t whole = length;
        // With a start, it must fall inside the reply; a suffix needs a nonzero count and a
        // nonempty reply. For a 1000-byte reply, "bytes=-300" gives 700-999, "bytes=500-" gives
        // 500-999 with length 500, and "bytes=1000-" gives 416.
        const bool satisfiable = range->first ? *range->first < whole : range->last > 0 && whole > 0;
        if (satisfiable) {
            const std::uint64_t first = range->first ? *range->first : whole - std::min(range->last, whole);
            const std::uint64_t last = range->first ? std::min(range->last, whole - 1) : whole - 1;
            response.status = 206;
            response.set_header("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                     std::to_string(last) + "/" + std::to_string(whole));
            from = std::size_t(first);
            length = std::size_t(last - first + 1);
            if (!provided)
                response.body = response.body.substr(from, length);
        } else {
            // A 416 carries no content, so the type, body and provider are all dropped, and the
            // length said below is 0.
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(whole));
            response.headers.erase("Content-Type");
            response.body.clear();
            response.content_provider_ = nullptr;
            length = 0;
        }
    }
    // Wrapped even without a range, as from 0 for the whole length, so the provider never sends
    // more than the Content-Length says.
    if (response.content_provider_ && !response.is_chunked_content_provider_) {
        response.content_provider_ = boundedProvider(std::move(response.content_provider_), from, length);
        response.content_length_ = length;
    }
    // Any Content-Length already set is removed first, so only the one computed here is sent.
    response.headers.erase("Content-Length");
    if (response.is_chunked_content_provider_ && response.content_provider_) {
        if (!response.has_header("Transfer-Encoding"))
            response.set_header("Transfer-Encoding", "chunked");
    } else {
        response.set_header("Content-Length", std::to_string(length));
    }
}

} // namespace http_connections
