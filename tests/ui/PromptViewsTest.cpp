/*
 * Tests for two pop-ups that show themselves on the PopupTest window's overlay layer. One is a
 * phone prompt whose confirm button opens a tel: URL, which the application records in openedURLs,
 * and whose cancel button opens nothing. The other is a not-in-sale-time tip that takes itself off
 * the overlay before calling its block. Both prompts remove themselves once a button is pressed,
 * which the tests watch through QPointer.
 */
#include "PopupTest.h"
#include "ui/NotInSaleTimeTipView.h"
#include "ui/VLPhonePromptView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

using PhonePrompt = PopupTest;

TEST_F(PhonePrompt, ShowsTheTitleAndNumberAndCancelDialsNothing) {
    // A QPointer turns null once the prompt deletes itself, which is how the waitFor below sees it
    // go.
    QPointer<VLPhonePromptView> prompt = new VLPhonePromptView("联系师傅", "13812345678");
    prompt->show();
    EXPECT_EQ(prompt->parentWidget(), overlayLayer());
    EXPECT_EQ(prompt->titleLabel()->text(), "联系师傅");
    EXPECT_EQ(prompt->phoneLabel()->text(), "13812345678");
    ui_test::click(ui_test::find<QPushButton>(prompt, "cancelButton"));
    EXPECT_TRUE(ui_test::waitFor([&] { return prompt.isNull(); }));
    // openedURLs lists every URL the application was asked to open, so an empty list means cancel
    // dialled nothing.
    EXPECT_TRUE(app->openedURLs().isEmpty());
}

// One confirm case: the number given to the prompt and whether confirming should open a tel: URL
// for it.
struct DialCase {
    const char* name;
    QString number;
    bool dialled;
};

// gtest prints the case name instead of raw bytes in failure messages.
void PrintTo(const DialCase& c, std::ostream* out) {
    *out << c.name;
}

class PhoneDial : public PhonePrompt, public testing::WithParamInterface<DialCase> {};

TEST_P(PhoneDial, ConfirmDialsOnlyAPlainPhoneNumber) {
    QPointer<VLPhonePromptView> prompt = new VLPhonePromptView("联系客服", GetParam().number);
    prompt->show();
    ui_test::click(ui_test::find<QPushButton>(prompt, "confirmButton"));
    // Confirm closes the prompt whether or not it dials.
    EXPECT_TRUE(ui_test::waitFor([&] { return prompt.isNull(); })) << "the prompt goes either way";
    if (GetParam().dialled) {
        ASSERT_EQ(app->openedURLs().size(), 1);
        // The number is passed through unchanged, e.g. "400-820-8820" becomes "tel:400-820-8820",
        // hyphens kept.
        EXPECT_EQ(app->openedURLs().first().toString(), "tel:" + GetParam().number);
    } else {
        EXPECT_TRUE(app->openedURLs().isEmpty());
    }
}

// Digits with hyphens or a leading plus are dialled. An empty number, one with a space, a slash
// path or a query is refused.
INSTANTIATE_TEST_SUITE_P(Numbers, PhoneDial,
                         testing::Values(DialCase{"Mobile", "13812345678", true},
                                         DialCase{"ServiceNumber", "10086", true},
                                         DialCase{"Hotline", "400-820-8820", true},
                                         DialCase{"International", "+86-10-12345678", true},
                                         DialCase{"Empty", "", false}, DialCase{"Blank", "138 1234", false},
                                         DialCase{"Path", "138/../x", false},
                                         DialCase{"Query", "138?a=1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using NotInSaleTime = PopupTest;

TEST_F(NotInSaleTime, CoversTheWindowAndTheButtonRemovesItBeforeReporting) {
    QPointer<NotInSaleTimeTipView> tip = new NotInSaleTimeTipView;
    int reports = 0;
    // Checking from inside the block shows the order: the tip is already off the overlay layer
    // when it reports.
    tip->block = [&] {
        ++reports;
        EXPECT_TRUE(overlayLayer()->findChildren<NotInSaleTimeTipView*>().isEmpty())
            << "the block sees it gone";
    };
    tip->show();
    EXPECT_EQ(tip->parentWidget(), overlayLayer());
    // The tip covers the whole window and dims it at half alpha.
    EXPECT_EQ(tip->geometry(), window()->rect());
    EXPECT_EQ(tip->dimAlpha(), 0.5);
    const QRect box = ui_test::find<QWidget>(tip, "mainView")->geometry();
    // The box is centred to within 1 px of the 375×667 window's centre.
    EXPECT_NEAR(box.x() + box.width() / 2.0, 375 / 2.0, 1);
    EXPECT_NEAR(box.y() + box.height() / 2.0, 667 / 2.0, 1);

    ui_test::click(ui_test::find<QPushButton>(tip, "iKnowButton"));
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(ui_test::waitFor([&] { return tip.isNull(); }));
}

TEST_F(NotInSaleTime, AnEmptyBlockIsFine) {
    QPointer<NotInSaleTimeTipView> tip = new NotInSaleTimeTipView;
    tip->show();
    // With no block set, iKnow still removes the tip.
    tip->iKnow();
    EXPECT_TRUE(ui_test::waitFor([&] { return tip.isNull(); }));
}

} // namespace
