/*
 * Checks how RecordValue turns JSON values into a record's text and integer fields. Each number is
 * checked both as a parsed QJsonValue and through Records::listFromReply reading a goods price
 * straight out of reply text. Numbers must come out in plain decimal notation, matching
 * QString::number's shortest 'f' form, including over many prices and random doubles. Integers are
 * read from text or numbers, and anything unreadable gives no value.
 */
#include "models/RecordValue.h"

#include "models/PFHotGoodsModel.h"
#include "models/ReplyDecoder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {

// A raw JSON value token, paired with the text numberText should give for it.
struct TextCase {
    const char* json; // the value as the server sends it
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.json;
}

// Wrapping the token as the value of "v" lets QJsonDocument parse any JSON value, scalars
// included.
QJsonValue parsed(const char* json) {
    return QJsonDocument::fromJson(QByteArray("{\"v\": ") + json + "}").object().value("v");
}

class NumberText : public testing::TestWithParam<TextCase> {};

// A goods record's price read straight from a reply's text.
QString priceFromReply(const char* json) {
    // A minimal reply is built around one goods entry whose price is the raw token, so the reply
    // path reads the number from the text itself.
    const QByteArray reply = QByteArray(R"({"datas":{"goodsList":[{"goodsOutPrice":)") + json + "}]}}";
    const auto list = Records::listFromReply<PFHotGoodsModel>(reply, {"datas", "goodsList"});
    return list && *list && (*list)->size() == 1 ? (*list)->first()->goodsOutPrice : QStringLiteral("<none>");
}

TEST_P(NumberText, IsTheDecimalTheServerMeant) {
    const auto text = RecordValue::numberText(parsed(GetParam().json));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QString::fromLatin1(GetParam().text));
    EXPECT_EQ(priceFromReply(GetParam().json), QString::fromLatin1(GetParam().text));
}

// "15.0" drops its fraction, "-0.0" gives "0", and 2^53+1 keeps every digit. Large and small
// exponents expand to plain digits. 9223372036854775808 is past the qint64 range, so it is read as
// a double and written in its shortest digits.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumberText,
    testing::Values(
        TextCase{"15", "15"}, TextCase{"12.5", "12.5"}, TextCase{"0.1", "0.1"}, TextCase{"15.0", "15"},
        TextCase{"-0.0", "0"}, TextCase{"-7", "-7"}, TextCase{"true", "1"}, TextCase{"false", "0"},
        TextCase{"9007199254740993", "9007199254740993"},
        TextCase{"-9223372036854775808", "-9223372036854775808"}, TextCase{"1e21", "1000000000000000000000"},
        TextCase{"1.5e-7", "0.00000015"}, TextCase{"0.30000000000000004", "0.30000000000000004"},
        // Prices as the sample back-end writes them, and the edges of plain notation.
        TextCase{"0", "0"}, TextCase{"0.01", "0.01"}, TextCase{"19.9", "19.9"}, TextCase{"99.99", "99.99"},
        TextCase{"-12.5", "-12.5"}, TextCase{"1234567.89", "1234567.89"}, TextCase{"0.000001", "0.000001"},
        TextCase{"1e-7", "0.0000001"}, TextCase{"1e22", "10000000000000000000000"},
        TextCase{"1e23", "100000000000000000000000"}, TextCase{"-1.2345e25", "-12345000000000000000000000"},
        TextCase{"9223372036854775808", "9223372036854776000"},
        TextCase{"2.5e-20", "0.000000000000000000025"},
        TextCase{"1.5e30", "1500000000000000000000000000000"}));

// A price's text is the one QString::number gave before: every price in fen up to 100 000 yuan as
// the sample back-end sends it, and doubles of every magnitude.
TEST(NumberText, IsWhatQStringNumberWrites) {
    // Both the number ReplyValue, with a TextMemo attached, and the QJsonValue path must give
    // exactly QString::number's shortest 'f' text.
    auto expectAsQString = [](double value) {
        const QString expected = QString::number(value, 'f', QLocale::FloatingPointShortest);
        TextMemo memo;
        ReplyValue read;
        read.kind = ReplyValue::Kind::Number;
        read.number = value;
        read.memo = &memo;
        ASSERT_EQ(RecordValue::text(read), expected) << expected.toStdString();
        ASSERT_EQ(RecordValue::numberText(QJsonValue(value)), expected) << expected.toStdString();
    };
    // Steps one fen at a time up to 100 000 fen (1000 yuan), then 997 fen at a time up to 10 000
    // 000 fen.
    for (qint64 fen = 1; fen <= 10'000'000; fen += fen < 100'000 ? 1 : 997)
        expectAsQString(double(fen) / 100.0);
    // A fixed seed makes every run check the same doubles. Random bit patterns are reinterpreted
    // as doubles, and only finite non-integers are checked.
    std::mt19937_64 random(37);
    for (int i = 0; i < 20'000; ++i) {
        const quint64 bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value) && value != std::trunc(value))
            expectAsQString(value);
    }
}

} // namespace

// integer trims blanks and cuts decimal text toward zero: "2.9" gives 2 and "-2.9" gives -2. true
// reads as 1, and 2^53+1 stays exact. Non-numeric, empty, "inf" and "nan" text, 1e300, null, lists
// and objects give no value.
TEST(RecordValue, IntegerParsesTextAndRejectsTheRest) {
    EXPECT_EQ(RecordValue::integer(QJsonValue(QStringLiteral(" 42 "))), 42);
    EXPECT_EQ(RecordValue::integer(QJsonValue(QStringLiteral("2.9"))), 2);
    EXPECT_EQ(RecordValue::integer(QJsonValue(QStringLiteral("-2.9"))), -2);
    EXPECT_EQ(RecordValue::integer(QJsonValue(true)), 1);
    EXPECT_EQ(RecordValue::integer(parsed("9007199254740993")), 9007199254740993LL);
    for (const char* bad : {"\"x\"", "\"\"", "\"inf\"", "\"nan\"", "1e300", "null", "[1]", "{}"})
        EXPECT_FALSE(RecordValue::integer(parsed(bad)).has_value()) << bad;
    // text gives no value for null or a list, but "" gives an empty text that is still a value.
    EXPECT_FALSE(RecordValue::text(parsed("null")).has_value());
    EXPECT_FALSE(RecordValue::text(parsed("[\"a\"]")).has_value());
    EXPECT_EQ(RecordValue::text(parsed("\"\"")), QString(""));
}
