/*
 * Drives a ServiceCountField placed on a pushed page beside a plain line edit, typing keys through
 * QTest. The typing table clicks into the field, which clears it, then types the case's keys and
 * checks which characters the field kept. Two further tests watch the beginInput and endInput
 * signals around an edit. The second line edit is there to take focus away, which ends an edit.
 */
#include "services/ServiceCountField.h"

#include "ServiceFixture.h"
#include "support/UiTest.h"

#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ServiceCountFieldTest : public service_test::ServiceScreen {
public:
    void SetUp() override {
        ServiceScreen::SetUp();
        auto* page = new ViewController;
        auto* layout = new QVBoxLayout(page);
        field = new ServiceCountField;
        other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        push(page);
    }
    // Focuses the field (which empties it) and types; "<" stands for the Home key.
    void type(const QString& keys) {
        // The click gives the field focus and starts the edit, so each case types into an empty
        // field whatever the earlier text was.
        ui_test::click(field);
        for (const QChar key : keys) {
            if (key == QLatin1Char('<'))
                QTest::keyClick(field, Qt::Key_Home);
            else
                QTest::keyClicks(field, QString(key));
        }
    }

    ServiceCountField* field = nullptr;
    QLineEdit* other = nullptr;
};

struct TypingCase {
    const char* name;
    const char* keys;
    const char* shown;
};

class ServiceCountFieldTyping : public ServiceCountFieldTest,
                                public testing::WithParamInterface<TypingCase> {};

TEST_P(ServiceCountFieldTyping, NoQuantityStartsWithZeroOrRunsPastThreeDigits) {
    // The earlier "7" must vanish on focus; none of the expected results contain it.
    field->setText("7");
    type(QString::fromUtf8(GetParam().keys));
    EXPECT_EQ(field->text(), QString::fromUtf8(GetParam().shown));
}

// Traced: for "12<3", the keys 1 and 2 are typed, Home moves the cursor to the front, and 3 is
// accepted there, giving "312". The same with 0 is refused because the text would then start with
// zero. In "105" the zero is kept because it is not leading.
INSTANTIATE_TEST_SUITE_P(Filter, ServiceCountFieldTyping,
                         testing::Values(TypingCase{"Digits", "25", "25"},
                                         TypingCase{"LeadingZeroRefused", "0", ""},
                                         TypingCase{"ZeroAfterADigit", "105", "105"},
                                         TypingCase{"FourthDigitRefused", "9999", "999"},
                                         TypingCase{"ZeroInFrontRefused", "12<0", "12"},
                                         TypingCase{"DigitInFront", "12<3", "312"},
                                         TypingCase{"NoLetters", "4a", "4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceCountFieldTest, EditingReportsTheOldTextEmptiesThenReportsWhatWasTyped) {
    QSignalSpy begun(field, &ServiceCountField::beginInput);
    QSignalSpy ended(field, &ServiceCountField::endInput);
    field->setText("3");
    type("12");
    ASSERT_EQ(begun.count(), 1);
    // beginInput carries the text from before the edit emptied the field.
    EXPECT_EQ(begun.at(0).at(0).toString(), "3");
    ui_test::click(other);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toString(), "12");
    EXPECT_EQ(field->text(), "12");
}

TEST_F(ServiceCountFieldTest, AnEditThatEndsEmptyReportsEmptyAndShowsZero) {
    QSignalSpy ended(field, &ServiceCountField::endInput);
    field->setText("3");
    type("");
    EXPECT_EQ(field->text(), "");
    // Return ends the edit without moving focus. settle lets the field update its display after
    // the signal.
    QTest::keyClick(field, Qt::Key_Return);
    ui_test::settle();
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toString(), "");
    // The signal reports the empty text, yet afterwards the field shows "0".
    EXPECT_EQ(field->text(), "0");
}

} // namespace
