/*
 * Drives the date and time picker opened at a fixed moment, 23:10 on 30 December 2026, through its
 * two panels. The date and hour callbacks append to the fixture's lists, so each test checks what
 * was handed back, in what order and how many times. A test opens a panel with showPanel, may turn
 * a wheel, and then saves or cancels.
 */
#include "services/ChooseDateAndTimeTipMessageView.h"

#include "ServiceFixture.h"
#include "platform/Application.h"
#include "platform/PickerView.h"
#include "platform/Window.h"
#include "support/UiTest.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ChooseDateAndTimeTest : public testing::Test {
protected:
    // The application and its window must exist and be shown before the picker, which takes its
    // frame from the window's rect.
    void SetUp() override {
        app = std::make_unique<Application>();
        app->window()->makeKeyAndVisible();
        // Late in the evening, so the days are counted in whole days from the moment of opening.
        picker = new ChooseDateAndTimeTipMessageView(app->window()->rect(),
                                                     QDateTime(QDate(2026, 12, 30), QTime(23, 10)));
        // Appending instead of overwriting lets a test see a second hand-back, or one that never
        // came.
        picker->setDBlock([this](const QString& date) { dates << date; });
        picker->setTBlock([this](const QString& time) { times << time; });
    }
    void TearDown() override {
        // The picker is deleted before the application it was shown in is torn down.
        delete picker;
        app.reset();
    }
    // The save button is found by object name, so renaming it in the view breaks every test here.
    void save(QWidget* panel) { ui_test::click(panel->findChild<QPushButton*>("saveButton")); }
    void choose(PickerView* wheel, int row, int component) { service_test::turnWheel(wheel, row, component); }

    std::unique_ptr<Application> app;
    ChooseDateAndTimeTipMessageView* picker = nullptr;
    QStringList dates;
    QStringList times;
};

TEST_F(ChooseDateAndTimeTest, OffersSevenDaysThirteenHoursAndTwoMinutes) {
    // Seven days starting on the opening date itself, running across the year end into 2027.
    EXPECT_EQ(picker->dateArr, (QStringList{"2026-12-30", "2026-12-31", "2027-01-01", "2027-01-02",
                                            "2027-01-03", "2027-01-04", "2027-01-05"}));
    // Thirteen hours, from 08时 through 20时, one per hour.
    ASSERT_EQ(picker->hourArr.size(), 13);
    EXPECT_EQ(picker->hourArr.first(), "08时");
    EXPECT_EQ(picker->hourArr.at(1), "09时");
    EXPECT_EQ(picker->hourArr.last(), "20时");
    EXPECT_EQ(picker->minuteArr, (QStringList{"00分", "30分"}));
}

TEST_F(ChooseDateAndTimeTest, UntouchedSavesHandBackTodayAndEightOClock) {
    picker->showPanel(picker->chooseDateView());
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->chooseDateView()->findChild<QLabel*>("titleLabel")->text(), "选择日期");
    save(picker->chooseDateView());
    EXPECT_FALSE(picker->isVisible());
    picker->showPanel(picker->chooseTimeView());
    EXPECT_EQ(picker->chooseTimeView()->findChild<QLabel*>("titleLabel")->text(), "选择时间");
    save(picker->chooseTimeView());
    // Untouched wheels hand back the first row of each list: the opening date, the first hour and
    // the first minute.
    EXPECT_EQ(dates, QStringList{"2026-12-30"});
    EXPECT_EQ(times, QStringList{"08时00分"});
}

// Row 6 of the dates is 2027-01-05, hour row 12 is 20时 and minute row 1 is 30分. Cancel hands
// nothing back, and saving the date panel again without turning hands row 6 back a second time.
TEST_F(ChooseDateAndTimeTest, ChosenRowsAreHandedBackAndRememberedUntilChangedCancelHandsNothing) {
    picker->showPanel(picker->chooseDateView());
    choose(picker->datePicker(), 6, 0);
    save(picker->chooseDateView());
    picker->showPanel(picker->chooseTimeView());
    choose(picker->timePicker(), 12, 0);
    choose(picker->timePicker(), 1, 1);
    save(picker->chooseTimeView());

    picker->showPanel(picker->chooseTimeView());
    ui_test::click(picker->chooseTimeView()->findChild<QPushButton*>("cancelButton"));
    EXPECT_FALSE(picker->isVisible());
    picker->showPanel(picker->chooseDateView());
    save(picker->chooseDateView());

    EXPECT_EQ(dates, (QStringList{"2027-01-05", "2027-01-05"}));
    EXPECT_EQ(times, QStringList{"20时30分"});
}

} // namespace
