// The reader of requests and the library each read a request's head: the reader to know where the
// request ends, the library to answer it. A head is either read by both alike or refused, with no
// socket needed to show it.
#include "RequestHead.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using http_connections::findHeadEnd;
using http_connections::Framing;
using http_connections::framingOf;
using http_connections::HeadSearch;
using http_connections::takeRange;
using BodyKind = Framing::Body;
using HeadState = HeadSearch::State;

// What the reader makes of what has arrived: whether its head is whole, and how its body is framed.
struct HeadCase {
    const char* name;
    std::string received;
    HeadState state;
    BodyKind body = BodyKind::Refused;
    std::uint64_t length = 0;
};

const std::string kGet = "GET /img/goods/1.png HTTP/1.1\r\nHost: 127.0.0.1\r\n";
const std::string kPost = "POST /v2/homePage/queryAllOpenArea.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";

HeadCase framedHead(const char* name, std::string head, BodyKind body, std::uint64_t length = 0) {
    return {name, std::move(head), HeadState::Whole, body, length};
}
HeadCase refusedHead(const char* name, std::string head) {
    return {name, std::move(head), HeadState::Whole};
}
HeadCase refusedOnArrival(const char* name, std::string received) {
    return {name, std::move(received), HeadState::Refused};
}

// The verdict on `received` when its bytes come one at a time, each search going on where the last
// one stopped, as the reader's searches do.
HeadSearch searchedAsItComes(const std::string& received) {
    HeadSearch search;
    for (std::size_t size = 1; size <= received.size() && search.state == HeadState::Waiting; ++size)
        search = findHeadEnd(std::string_view(received).substr(0, size), search.at);
    return search;
}

// Heads as they arrive, some whole, some not yet, some that two readers could read otherwise.
std::vector<HeadCase> heads() {
    return {
        framedHead("PlainGet", kGet + "\r\n", BodyKind::Length),
        framedHead("PostWithItsLength", kPost + "Content-Length: 2\r\n\r\n", BodyKind::Length, 2),
        framedHead("LengthAmidSpaceAndTabs", kPost + "content-length: \t 12 \t\r\n\r\n", BodyKind::Length,
                   12),
        framedHead("LengthPastAnyNumber", kPost + "Content-Length: 99999999999999999999999\r\n\r\n",
                   BodyKind::Length, std::numeric_limits<std::uint64_t>::max()),
        framedHead("ARangeLine", kGet + "Range: bytes=0-99\r\nAccept: */*\r\n\r\n", BodyKind::Length),
        framedHead("TwoRangeLines", kGet + "Range: bytes=0-99\r\nrange: bytes=5-9\r\n\r\n", BodyKind::Length),
        framedHead("AValueInUtf8", kGet + "X-Name: 李四\r\n\r\n", BodyKind::Length),
        framedHead("AnEmptyValue", kGet + "X-Empty:\r\n\r\n", BodyKind::Length),
        framedHead("Http10", "GET / HTTP/1.0\r\n\r\n", BodyKind::Length),
        framedHead("Chunked", kPost + "Transfer-Encoding: chunked\r\n\r\n", BodyKind::Chunked),
        HeadCase{"NoBlankLineYet", kGet, HeadState::Waiting},
        HeadCase{"ACrLast", kGet + "\r", HeadState::Waiting},
        refusedOnArrival("BlankLineOfLfAloneBeforeARange",
                         kGet + "Content-Length: 24\r\n\nRange: bytes=0-99999\r\n\r\n"),
        refusedOnArrival("LinesEndingInLfAlone", "GET / HTTP/1.1\nHost: 127.0.0.1\n\n"),
        refusedOnArrival("ARequestLineEndingInLfAlone", "GET / HTTP/1.1\nHost: 127.0.0.1\r\n\r\n"),
        refusedOnArrival("ALoneCrInAHeaderLine", kPost + "X-A: 1\rContent-Length: 5\r\n\r\n"),
        refusedOnArrival("ALoneCrBeforeAnyLineEnd", "GET / HTTP/1.1\rHost"),
        refusedOnArrival("CrCrLf", kGet + "X-A: 1\r\r\n\r\n"),
        refusedHead("TwoLengths", kPost + "Content-Length: 2\r\nContent-Length: 40\r\n\r\n"),
        refusedHead("TheSameLengthTwice", kPost + "Content-Length: 2\r\ncontent-length: 2\r\n\r\n"),
        refusedHead("ALengthList", kPost + "Content-Length: 2, 2\r\n\r\n"),
        refusedHead("ASpaceBeforeTheColon", kPost + "Content-Length : 2\r\n\r\n"),
        refusedHead("ATabBeforeTheColon", kPost + "Content-Length\t: 2\r\n\r\n"),
        refusedHead("AFoldedLine", kPost + "X-A: 1\r\n Content-Length: 2\r\n\r\n"),
        refusedHead("ALineWithNoColon", kPost + "Content-Length 2\r\n\r\n"),
        refusedHead("NoName", kPost + ": 2\r\n\r\n"),
        refusedHead("ASignedLength", kPost + "Content-Length: +2\r\n\r\n"),
        refusedHead("ANegativeLength", kPost + "Content-Length: -1\r\n\r\n"),
        refusedHead("ASpaceInsideTheLength", kPost + "Content-Length: 1 0\r\n\r\n"),
        refusedHead("AHexLength", kPost + "Content-Length: 0x10\r\n\r\n"),
        refusedHead("AnEscapedLength", kPost + "Content-Length: %32\r\n\r\n"),
        refusedHead("AnEmptyLength", kPost + "Content-Length:\r\n\r\n"),
        refusedHead("GzipThenChunked", kPost + "Transfer-Encoding: gzip, chunked\r\n\r\n"),
        refusedHead("ChunkedThenGzip", kPost + "Transfer-Encoding: chunked, gzip\r\n\r\n"),
        refusedHead("ChunkedTwice",
                    kPost + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"),
        refusedHead("AnEmptyEncoding", kPost + "Transfer-Encoding:\r\n\r\n"),
        refusedHead("AnEscapedEncoding", kPost + "Transfer-Encoding: %63hunked\r\n\r\n"),
        refusedHead("AnEncodingBesideALength",
                    kPost + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n"),
        refusedHead("ALengthAfterAnEncoding",
                    kPost + "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n\r\n"),
        refusedHead("ANulInAValue", kGet + "X-A: 1\0Content-Length: 2\r\n\r\n"s),
        refusedHead("AControlInAValue", kGet + "X-A: \x01\r\n\r\n"),
        refusedHead("ANulInAName", kGet + "Range\0: bytes=0-99999\r\n\r\n"s),
        refusedHead("TwoSpacesInTheRequestLine", "GET  / HTTP/1.1\r\n\r\n"),
        refusedHead("ATabInTheRequestLine", "GET\t/ HTTP/1.1\r\n\r\n"),
        refusedHead("NoVersion", "GET /\r\n\r\n"),
        refusedHead("AnotherVersion", "GET / HTTP/2.0\r\n\r\n"),
        refusedHead("ABlankLineFirst", "\r\n" + kGet + "\r\n"),
        refusedHead("NoRequestLine", "\r\n\r\n")};
}

class RequestHeadTest : public testing::TestWithParam<HeadCase> {};

TEST_P(RequestHeadTest, IsFramedOneWayOrRefused) {
    const HeadCase& c = GetParam();
    const HeadSearch search = findHeadEnd(c.received, 0);
    ASSERT_EQ(search.state, c.state);
    const HeadSearch asItComes = searchedAsItComes(c.received);
    EXPECT_EQ(asItComes.state, c.state);
    if (c.state != HeadState::Whole)
        return;
    EXPECT_EQ(search.at, c.received.size()) << "the head ends at its first blank line";
    EXPECT_EQ(asItComes.at, search.at);
    const Framing framing = framingOf(c.received);
    EXPECT_EQ(framing.body, c.body);
    EXPECT_EQ(framing.length, c.length);
}

// A reading of the library's own: the headers it takes from a request, and how far it reads into it.
class LibraryReading : public httplib::Server {
public:
    struct Read {
        httplib::Headers headers;
        std::string reply;
        std::size_t taken = 0;
    };

    LibraryReading() {
        const auto keep = [this](const httplib::Request& request, httplib::Response& response) {
            m_headers = request.headers;
            response.set_content("read", "text/plain");
        };
        Get(".*", keep);
        Post(".*", keep);
    }

    Read read(const std::string& request) {
        Stream stream(request);
        bool closed = false;
        m_headers.clear();
        process_request(stream, false, closed, nullptr);
        return {m_headers, stream.written, stream.taken};
    }

private:
    // The request as the reader hands it on: its end reads as the end of the stream.
    struct Stream final : httplib::Stream {
        explicit Stream(const std::string& request) : request(request) {}
        bool is_readable() const override { return taken < request.size(); }
        bool is_writable() const override { return true; }
        ssize_t read(char* ptr, std::size_t size) override {
            const std::size_t count = std::min(size, request.size() - taken);
            request.copy(ptr, count, taken);
            taken += count;
            return ssize_t(count);
        }
        ssize_t write(const char* ptr, std::size_t size) override {
            written.append(ptr, size);
            return ssize_t(size);
        }
        void get_remote_ip_and_port(std::string& ip, int& port) const override {
            ip = "127.0.0.1";
            port = 1;
        }
        void get_local_ip_and_port(std::string& ip, int& port) const override {
            get_remote_ip_and_port(ip, port);
        }
        socket_t socket() const override { return INVALID_SOCKET; }

        const std::string& request;
        std::size_t taken = 0;
        std::string written;
    };

    httplib::Headers m_headers;
};

// Whatever request the reader frames, the library reads to the same end, takes the same length,
// and sees no Range header: the back-end answers ranges from the one the reader took out.
TEST(LibraryReadingTest, ReadsEveryRequestAsTheReaderFramesIt) {
    for (const HeadCase& c : heads()) {
        SCOPED_TRACE(c.name);
        const HeadSearch search = findHeadEnd(c.received, 0);
        const Framing framing = search.state == HeadState::Whole
                                    ? framingOf(std::string_view(c.received).substr(0, search.at))
                                    : Framing{};
        // Refused before the library sees it, or, longer than any body the back-end waits for, from
        // its head.
        if (framing.body != BodyKind::Length || framing.length > 1024 * 1024)
            continue;
        // The request as the reader hands it on: its head and as much after it as its length says.
        std::string request = c.received.substr(0, std::size_t(search.at + framing.length));
        request.resize(std::size_t(search.at + framing.length), 'b');
        takeRange(request);
        const std::size_t headSize = request.size() - std::size_t(framing.length);
        const bool withBody = request.starts_with("POST");

        const LibraryReading::Read read = LibraryReading().read(request);
        EXPECT_TRUE(read.reply.starts_with("HTTP/1.1 200")) << read.reply.substr(0, 100);
        EXPECT_EQ(read.taken, headSize + (withBody ? std::size_t(framing.length) : 0));
        EXPECT_FALSE(read.headers.count("Range"));
        EXPECT_FALSE(read.headers.count("Transfer-Encoding"));
        const std::size_t lengths = read.headers.count("Content-Length");
        EXPECT_LE(lengths, 1u);
        if (lengths == 1)
            EXPECT_EQ(read.headers.find("Content-Length")->second, std::to_string(framing.length));
    }
}

INSTANTIATE_TEST_SUITE_P(Heads, RequestHeadTest, testing::ValuesIn(heads()),
                         [](const auto& info) { return std::string(info.param.name); });

// The Range lines leave the head whole and the rest as it was; the first one's value is kept.
TEST(RangeTakenTest, LeavesTheRestOfTheRequestAsItWas) {
    std::string request = kGet + "Range: bytes=1-2 \r\nAccept: */*\r\nrange:bytes=3-4\r\n\r\nbody";
    EXPECT_EQ(takeRange(request), "bytes=1-2");
    EXPECT_EQ(request, kGet + "Accept: */*\r\n\r\nbody");
}

} // namespace
