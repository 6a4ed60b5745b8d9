/*
 * Checks colorWithHexString, which turns a six-digit hex colour string plus an alpha into a
 * QColor. Every accepted spelling (hash, 0x or 0X, 0x followed by hash, bare, surrounded by
 * blanks, either letter case) must give red 26, green 158, blue 242 with the alpha passed in.
 * Rejected forms give a fully transparent colour whatever alpha is asked for.
 */
#include "ui/UIColorHex.h"

#include <gtest/gtest.h>

namespace {

// name serves as the gtest name suffix and as the PrintTo output.
struct HexCase {
    const char* name;
    QString hex;
};

void PrintTo(const HexCase& c, std::ostream* out) {
    *out << c.name;
}

class AcceptedHex : public testing::TestWithParam<HexCase> {};

TEST_P(AcceptedHex, GivesTheAccentColourWithTheGivenAlpha) {
    const QColor colour = colorWithHexString(GetParam().hex, 0.8);
    EXPECT_EQ(colour.red(), 26);
    EXPECT_EQ(colour.green(), 158);
    EXPECT_EQ(colour.blue(), 242);
    // redF is checked too, so the channel holds exactly 26/255 and not only a rounded integer.
    EXPECT_NEAR(colour.redF(), 26.0 / 255.0, 1e-4);
    EXPECT_NEAR(colour.alphaF(), 0.8, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Forms, AcceptedHex,
                         testing::Values(HexCase{"Hash", "#1A9EF2"}, HexCase{"LowerCase", "#1a9ef2"},
                                         HexCase{"ZeroX", "0x1A9EF2"}, HexCase{"UpperZeroX", "0X1a9ef2"},
                                         HexCase{"ZeroXThenHash", "0x#1A9EF2"}, HexCase{"Bare", "1A9EF2"},
                                         HexCase{"Blanks", "  #1A9EF2 \n"}),
                         [](const auto& info) { return std::string(info.param.name); });

class RejectedHex : public testing::TestWithParam<HexCase> {};

TEST_P(RejectedHex, GivesTheClearColourWhateverTheAlpha) {
    for (double alpha : {1.0, 0.5}) {
        const QColor colour = colorWithHexString(GetParam().hex, alpha);
        EXPECT_EQ(colour.alpha(), 0) << "alpha " << alpha;
        EXPECT_EQ(colour.rgba(), QColor(Qt::transparent).rgba());
    }
}

// Wrong digit counts (3, 5, 8), empty or blank-only input, and a hash placed before 0x are all
// rejected.
INSTANTIATE_TEST_SUITE_P(Forms, RejectedHex,
                         testing::Values(HexCase{"ShortForm", "#FFF"}, HexCase{"EightDigits", "#FF1A9EF2"},
                                         HexCase{"Empty", ""}, HexCase{"FiveDigits", "1A9EF"},
                                         HexCase{"OnlyBlanks", "        "},
                                         HexCase{"HashThenZeroX", "#0x1A9EF2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColorWithHexString, PassesHalfOpacityThrough) {
    const QColor colour = colorWithHexString("#1A9EF2", 0.5);
    EXPECT_EQ(colour.rgb(), QColor(26, 158, 242).rgb());
    EXPECT_NEAR(colour.alphaF(), 0.5, 1e-4);
}

// The pairs keep fixed positions: "3G" reads as 3 because reading stops at G, and the next pairs
// still give 0x1A and 0x9E.
TEST(ColorWithHexString, StopsReadingAPairAtTheFirstNonHexDigit) {
    const QColor colour = colorWithHexString("#3G1A9E", 1.0);
    EXPECT_EQ(colour.red(), 3);
    EXPECT_EQ(colour.green(), 0x1A);
    EXPECT_EQ(colour.blue(), 0x9E);
}

} // namespace
