#include "models/RecordValue.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

struct TextCase {
    const char* json; // the value as the server sends it
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.json;
}

QJsonValue parsed(const char* json) {
    return QJsonDocument::fromJson(QByteArray("{\"v\": ") + json + "}").object().value("v");
}

class NumberText : public testing::TestWithParam<TextCase> {};

TEST_P(NumberText, IsTheDecimalTheServerMeant) {
    const auto text = RecordValue::numberText(parsed(GetParam().json));
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Numbers, NumberText,
                         testing::Values(TextCase{"15", "15"}, TextCase{"12.5", "12.5"},
                                         TextCase{"0.1", "0.1"}, TextCase{"15.0", "15"},
                                         TextCase{"-0.0", "0"}, TextCase{"-7", "-7"}, TextCase{"true", "1"},
                                         TextCase{"false", "0"},
                                         TextCase{"9007199254740993", "9007199254740993"},
                                         TextCase{"-9223372036854775808", "-9223372036854775808"},
                                         TextCase{"1e21", "1000000000000000000000"},
                                         TextCase{"1.5e-7", "0.00000015"},
                                         TextCase{"0.30000000000000004", "0.30000000000000004"}));

} // namespace

TEST(RecordValue, IntegerParsesTextAndRejectsTheRest) {
    EXPECT_EQ(RecordValue::integer(QJsonValue(QStringLiteral(" 42 "))), 42);
    EXPECT_EQ(RecordValue::integer(QJsonValue(QStringLiteral("2.9"))), 2);
    EXPECT_EQ(RecordValue::integer(QJsonValue(QStringLiteral("-2.9"))), -2);
    EXPECT_EQ(RecordValue::integer(QJsonValue(true)), 1);
    EXPECT_EQ(RecordValue::integer(parsed("9007199254740993")), 9007199254740993LL);
    for (const char* bad : {"\"x\"", "\"\"", "\"inf\"", "\"nan\"", "1e300", "null", "[1]", "{}"})
        EXPECT_FALSE(RecordValue::integer(parsed(bad)).has_value()) << bad;
    EXPECT_FALSE(RecordValue::text(parsed("null")).has_value());
    EXPECT_FALSE(RecordValue::text(parsed("[\"a\"]")).has_value());
    EXPECT_EQ(RecordValue::text(parsed("\"\"")), QString(""));
}
