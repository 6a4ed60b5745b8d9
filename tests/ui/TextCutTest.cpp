/*
 * Tests TextCut's two ways of shortening text without splitting a user-perceived character.
 * cutToLength keeps a prefix of at most maxLength UTF-16 code units. elidedToWidth keeps a prefix
 * that, with a trailing ellipsis, fits a pixel width. The constants are single grapheme clusters
 * that span several code units, so any cut that counts plain units would land inside one of them.
 */
#include "ui/TextCut.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

// A case pairs a text and a limit in UTF-16 code units with the prefix expected back.
struct CutCase {
    const char* name;
    QString text;
    qsizetype maxLength;
    QString kept;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class TextCutToLength : public testing::TestWithParam<CutCase> {};

TEST_P(TextCutToLength, KeepsOnlyWholeCharactersWithinTheLimit) {
    EXPECT_EQ(TextCut::cutToLength(GetParam().text, GetParam().maxLength), GetParam().kept);
}

// In code units: the flag is 4, the family 8 (three 2-unit emoji and two joiners), the keycap 3
// and the accented letter 2.
const QString kFlag = QString::fromUtf8("🇨🇳");
const QString kFamily = QString::fromUtf8("👨‍👩‍👧");
const QString kKeycap = QString::fromUtf8("1️⃣");
const QString kAccented = QString::fromUtf8("e\u0301");

// Traced example: "a" plus the family is 1 + 8 = 9 units, so limit 9 keeps both, while limit 4
// stops inside the family and keeps only "a". A zero or negative limit, or a first character
// longer than the limit, gives an empty string.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextCutToLength,
    testing::Values(CutCase{"ShortTextStays", "不要辣", 100, "不要辣"},
                    CutCase{"ExactlyAtTheLimit", "abc", 3, "abc"}, CutCase{"PlainCut", "abcdef", 4, "abcd"},
                    CutCase{"AccentStaysOnItsLetter", "ab" + kAccented + "c", 3, "ab"},
                    CutCase{"WholeAccentedLetterFits", "ab" + kAccented + "c", 4, "ab" + kAccented},
                    CutCase{"FlagIsNotHalved", "a" + kFlag + "b", 3, "a"},
                    CutCase{"FlagsApartKeepTheFirst", kFlag + kFlag, 6, kFlag},
                    CutCase{"FamilyKeepsNoDanglingJoiner", "a" + kFamily, 4, "a"},
                    CutCase{"FamilyWhole", "a" + kFamily + "b", 9, "a" + kFamily},
                    CutCase{"KeycapKeepsItsFrame", "a" + kKeycap + "b", 2, "a"},
                    CutCase{"SurrogatePairIsNotSplit", QString::fromUtf8("a😀"), 2, "a"},
                    CutCase{"NoRoomAtAll", "abc", 0, ""}, CutCase{"NegativeLimit", "abc", -1, ""},
                    CutCase{"FirstCharacterTooLong", kFamily, 3, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class TextElided : public testing::Test {
protected:
    // A fixed 13 px size keeps measured widths independent of the platform's default font.
    QFont font() const {
        QFont f;
        f.setPixelSize(13);
        return f;
    }
};

TEST_F(TextElided, ATextThatFitsStaysWhole) {
    const QFontMetrics metrics(font());
    const QString text = "备注：放门口" + kFlag;
    // A width exactly equal to the text's advance counts as fitting, so nothing is cut.
    EXPECT_EQ(TextCut::elidedToWidth(text, metrics, metrics.horizontalAdvance(text)), text);
}

TEST_F(TextElided, ALongTextEndsInAnEllipsisAfterAWholeCharacter) {
    const QFontMetrics metrics(font());
    // Mixing every multi-unit cluster and repeating it makes each tried width land near some
    // cluster edge.
    const QString text = ("请" + kFlag + kKeycap + kAccented + kFamily).repeated(20);
    for (int width : {60, 120, 200, 351}) {
        const QString shown = TextCut::elidedToWidth(text, metrics, width);
        ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << width;
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
        const QString start = shown.chopped(1);
        EXPECT_TRUE(text.startsWith(start));
        // The kept part must end on a grapheme boundary, and adding the next whole character plus
        // the ellipsis must overflow the width, so the cut is as long as it can be.
        QTextBoundaryFinder boundary(QTextBoundaryFinder::Grapheme, text);
        boundary.setPosition(start.size());
        EXPECT_TRUE(boundary.isAtBoundary()) << width;
        // Not shorter than it need be: one more character would not fit.
        boundary.toNextBoundary();
        EXPECT_GT(metrics.horizontalAdvance(text.left(boundary.position()) + QChar(0x2026)), width);
    }
}

TEST_F(TextElided, NoRoomLeavesOnlyTheEllipsis) {
    // Even when the ellipsis alone is wider than the 1 px allowed, it is what comes back, not an
    // empty string.
    EXPECT_EQ(TextCut::elidedToWidth("备注：放门口", QFontMetrics(font()), 1), QString(QChar(0x2026)));
}

} // namespace
