// Every reply passes through the back-end's framing last: a range of a whole reply is answered as
// one part, and whatever the library asks of a reply's provider, it gets none but the reply's bytes.
#include "ByteRanges.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using http_connections::frame;

constexpr std::size_t kPictureSize = 1000;

const std::string kPicture = [] {
    std::string picture;
    for (std::size_t i = 0; i < kPictureSize; ++i)
        picture += char(i * 7 % 251);
    return picture;
}();
// What lies past the picture in memory, which no reply may carry.
const std::string kBeyond(64 * 1024, '#');

// A provider that, as one that trusts its caller does, writes whatever it is asked for, from the
// picture and on past its end.
httplib::ContentProvider trustingProvider() {
    return [memory = kPicture + kBeyond](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        if (offset >= memory.size())
            return false;
        return sink.write(memory.data() + offset, std::min(length, memory.size() - offset));
    };
}

// What a reply's provider gives when asked for [offset, offset + length) as the library asks:
// again and again, on from what it wrote, until it has the length or the provider gives up.
std::string provided(const httplib::Response& response, std::size_t offset, std::size_t length) {
    std::string sent;
    httplib::DataSink sink;
    sink.write = [&](const char* data, std::size_t size) {
        sent.append(data, size);
        return true;
    };
    sink.is_writable = [] { return true; };
    sink.done = [] {};
    for (std::size_t at = offset; at < offset + length && sent.size() < kBeyond.size();) {
        const std::size_t had = sent.size();
        if (!response.content_provider_(at, offset + length - at, sink))
            break;
        at += sent.size() - had;
    }
    return sent;
}

struct Framed {
    const char* name;
    const char* range;
    int status;
    const char* contentRange;
    std::size_t first;
    std::size_t length;
    const char* method = "GET";
};

std::vector<Framed> ranges() {
    return {Framed{"NoRange", "", 200, "", 0, kPictureSize},
            Framed{"OneRange", "bytes=100-199", 206, "bytes 100-199/1000", 100, 100},
            Framed{"EndingPastTheEnd", "bytes=0-99999", 206, "bytes 0-999/1000", 0, kPictureSize},
            Framed{"ToTheEnd", "bytes=990-", 206, "bytes 990-999/1000", 990, 10},
            Framed{"TheLastBytes", "bytes=-10", 206, "bytes 990-999/1000", 990, 10},
            Framed{"MoreLastBytesThanThereAre", "bytes=-5000", 206, "bytes 0-999/1000", 0, kPictureSize},
            Framed{"StartingAtTheEnd", "bytes=1000-", 416, "bytes */1000", 0, 0},
            Framed{"NoneOfTheLastBytes", "bytes=-0", 416, "bytes */1000", 0, 0},
            Framed{"TwoRanges", "bytes=0-9,20-29", 200, "", 0, kPictureSize},
            Framed{"NotARange", "bytes=abc", 200, "", 0, kPictureSize},
            Framed{"ForAPost", "bytes=0-9", 200, "", 0, kPictureSize, "POST"}};
}

class FrameTest : public testing::TestWithParam<std::tuple<Framed, bool>> {
public:
    // The picture's reply as the image host makes it, held whole or provided, framed.
    static httplib::Response framedReply(const Framed& c, bool isProvided) {
        httplib::Request request;
        request.method = c.method;
        if (*c.range)
            request.set_header("Range", c.range);
        httplib::Response response;
        response.status = 200;
        if (isProvided)
            response.set_content_provider(kPictureSize, "image/jpeg", trustingProvider());
        else
            response.set_content(kPicture, "image/jpeg");
        frame(request, response);
        return response;
    }
};

TEST_P(FrameTest, AnswersOneRangeAndSaysTheTrueLength) {
    const auto& [c, isProvided] = GetParam();
    const httplib::Response response = framedReply(c, isProvided);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.get_header_value("Content-Range"), c.contentRange);
    EXPECT_EQ(response.get_header_value("Content-Length"), std::to_string(c.length));
    EXPECT_EQ(response.get_header_value_count("Content-Length"), 1u);
    const std::string body = isProvided && response.content_provider_
                                 ? provided(response, 0, response.content_length_)
                                 : response.body;
    EXPECT_EQ(body, kPicture.substr(c.first, c.length));
}

// The library may ask for more than the framing said, or from elsewhere, where it reads a request
// otherwise than the reader did: it gets at most the framed part, and nothing from past its end.
TEST(ProvidedReplyTest, GivesNothingPastTheFramedPartWhateverTheLibraryAsks) {
    for (const Framed& c : ranges()) {
        SCOPED_TRACE(c.name);
        const httplib::Response response = FrameTest::framedReply(c, true);
        if (!response.content_provider_)
            continue;
        const std::string part = kPicture.substr(c.first, c.length);
        for (const auto& [offset, length] : std::vector<std::pair<std::size_t, std::size_t>>{
                 {0, 100000}, {0, c.length + 1}, {c.length - 1, 10}, {c.length, 1}, {c.length + 5000, 10}}) {
            const std::string sent = provided(response, offset, length);
            EXPECT_EQ(sent, part.substr(std::min(offset, part.size()), length)) << offset << "+" << length;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FrameTest, testing::Combine(testing::ValuesIn(ranges()), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "Provided" : "Held");
                         });

} // namespace
