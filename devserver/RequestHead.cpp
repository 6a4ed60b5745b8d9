#include "RequestHead.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace http_connections {

std::size_t headEnd(const std::string& received, std::size_t from) {
    for (std::size_t i = received.find('\n', from); i != std::string::npos; i = received.find('\n', i + 1)) {
        if (i + 1 < received.size() && received[i + 1] == '\n')
            return i + 2;
        if (i + 2 < received.size() && received[i + 1] == '\r' && received[i + 2] == '\n')
            return i + 3;
    }
    return std::string::npos;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

Framing framingOf(std::string_view head) {
    Framing framing;
    bool lengthSeen = false;
    bool encodingSeen = false;
    std::size_t start = head.find('\n');
    while (start != std::string_view::npos && start + 1 < head.size()) {
        ++start;
        const std::size_t end = head.find('\n', start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? end : end - start);
        start = end;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.remove_suffix(1);
        if (!lengthSeen && sameName(name, "Content-Length")) {
            lengthSeen = true;
            framing.bodyLength = std::strtoull(std::string(value).c_str(), nullptr, 10);
        } else if (!encodingSeen && sameName(name, "Transfer-Encoding")) {
            encodingSeen = true;
            framing.chunked = sameName(value, "chunked");
        }
    }
    return framing;
}

std::string takeRange(std::string& request) {
    const std::size_t end = headEnd(request, 0);
    if (end == std::string::npos)
        return {};
    std::string range;
    bool found = false;
    std::size_t head = end;
    for (std::size_t start = request.find('\n') + 1; start < head;) {
        const std::size_t lineEnd = request.find('\n', start);
        if (lineEnd == std::string::npos || lineEnd >= head)
            break;
        const std::string_view line(request.data() + start, lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !sameName(line.substr(0, colon), "Range")) {
            start = lineEnd + 1;
            continue;
        }
        if (!found) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
                value.remove_suffix(1);
            range = value;
            found = true;
        }
        request.erase(start, lineEnd + 1 - start);
        head -= lineEnd + 1 - start;
    }
    return range;
}

} // namespace http_connections
