#include "RequestHead.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace http_connections {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool isTokenChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return isTokenChar(static_cast<unsigned char>(c)); });
}

// A visible character, or a byte of a UTF-8 character.
bool isVisible(unsigned char c) {
    return (c > ' ' && c < 0x7F) || c >= 0x80;
}

std::string_view trimmed(std::string_view value) {
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// Method, target and version, one space apart: the library splits the line at runs of spaces and
// tabs, so nothing else may stand between them.
bool isPlainRequestLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos)
        return false;
    const std::string_view target = line.substr(first + 1, second - first - 1);
    const std::string_view version = line.substr(second + 1);
    return isToken(line.substr(0, first)) && !target.empty() &&
           std::all_of(target.begin(), target.end(),
                       [](char c) { return isVisible(static_cast<unsigned char>(c)); }) &&
           (version == "HTTP/1.1" || version == "HTTP/1.0");
}

} // namespace

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::uint64_t> numberOf(std::string_view digits) {
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number past any length is as far beyond the end as a long one.
    return error == std::errc::result_out_of_range ? std::numeric_limits<std::uint64_t>::max() : number;
}

HeadSearch findHeadEnd(std::string_view received, std::size_t from) {
    // The library skips a line that does not end in CRLF and reads on, where another reader would
    // end the line, or the head, there.
    for (std::size_t i = from; i < received.size(); ++i) {
        if (received[i] == '\r' && i + 1 < received.size() && received[i + 1] != '\n')
            return {HeadSearch::State::Refused, i};
        if (received[i] != '\n')
            continue;
        if (i == 0 || received[i - 1] != '\r')
            return {HeadSearch::State::Refused, i};
        if (i >= 3 && received.substr(i - 3, 4) == "\r\n\r\n")
            return {HeadSearch::State::Whole, i + 1};
    }
    // A CR that came last is looked at again with what follows it.
    return {HeadSearch::State::Waiting, received.empty() ? 0 : received.size() - 1};
}

Framing framingOf(std::string_view head) {
    const Framing refused;
    std::size_t start = head.find(kLineEnd);
    if (!isPlainRequestLine(head.substr(0, start)))
        return refused;
    bool lengthSeen = false;
    std::uint64_t length = 0;
    std::optional<std::string_view> encoding;
    for (start += kLineEnd.size(); start < head.size();) {
        const std::size_t end = head.find(kLineEnd, start);
        if (end == start || end == std::string_view::npos)
            break;
        const std::string_view line = head.substr(start, end - start);
        start = end + kLineEnd.size();
        // The library takes all before the colon as the name: a space there (or a line folded
        // onto the one before it) would make a name no other reader sees.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)))
            return refused;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(), [](char c) {
                return c == ' ' || c == '\t' || isVisible(static_cast<unsigned char>(c));
            }))
            return refused;
        if (sameName(name, "Content-Length")) {
            const std::optional<std::uint64_t> number = numberOf(value);
            if (lengthSeen || !number)
                return refused;
            lengthSeen = true;
            length = *number;
        } else if (sameName(name, "Transfer-Encoding")) {
            if (encoding)
                return refused;
            encoding = value;
        }
    }
    if (encoding)
        return lengthSeen || !sameName(*encoding, "chunked") ? refused : Framing{Framing::Body::Chunked, 0};
    return {Framing::Body::Length, length};
}

std::string takeRange(std::string& request) {
    const HeadSearch head = findHeadEnd(request, 0);
    if (head.state != HeadSearch::State::Whole)
        return {};
    std::string range;
    bool found = false;
    // The blank line begins where the head's last line end does.
    std::size_t blank = head.at - kLineEnd.size();
    for (std::size_t start = request.find(kLineEnd) + kLineEnd.size(); start < blank;) {
        const std::size_t end = request.find(kLineEnd, start);
        const std::string_view line(request.data() + start, end - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !sameName(line.substr(0, colon), "Range")) {
            start = end + kLineEnd.size();
            continue;
        }
        if (!found) {
            range = trimmed(line.substr(colon + 1));
            found = true;
        }
        request.erase(start, end + kLineEnd.size() - start);
        blank -= end + kLineEnd.size() - start;
    }
    return range;
}

} // namespace http_connections
