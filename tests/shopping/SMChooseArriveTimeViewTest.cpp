/*
 * Tests the arrive-time sheet in two ways: first the static `timeRows`, which turns a shop type,
 * opening hours and a moment into picker rows, and then the sheet itself on a window. `slotRows`
 * builds the expected half-hour rows for today or tomorrow. The sheet fixture sets the
 * OpeningHours clock to its `now` field, so a test moves the time by assigning `now` before
 * `showSheet`. TearDown puts the system clock back before deleting the sheet. Confirming hands the
 * chosen row to the sheet's block, and the fixture counts those calls.
 */
#include "shopping/SMChooseArriveTimeView.h"

#include "ShoppingTestData.h"
#include "platform/Application.h"
#include "platform/PickerView.h"
#include "platform/Window.h"
#include "shopping/OpeningHours.h"
#include "support/UiTest.h"
#include "ui/VLProgressHUD.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// "HH:mm-HH:mm" slots every half hour from `from` to `to`, with "明日" before both times when asked.
QStringList slotRows(const QString& from, const QString& to, bool tomorrow) {
    QStringList rows;
    const QString prefix = tomorrow ? QStringLiteral("明日") : QString();
    QTime t = QTime::fromString(from, "HH:mm");
    // "24:00" does not parse as a QTime, so a closing time of midnight is taken as a last slot of
    // 23:30. Any other end time gives a last slot half an hour before it.
    const QTime last = to == "24:00" ? QTime(23, 30) : QTime::fromString(to, "HH:mm").addSecs(-1800);
    // Runs at least once. For "08:00" to "21:00" the last slot starts at 20:30, which gives 26
    // rows. For "22:00" to "24:00" it gives 22:00-22:30 through 23:30-00:00.
    for (;;) {
        rows << prefix + t.toString("HH:mm") + "-" + prefix + t.addSecs(1800).toString("HH:mm");
        if (t >= last)
            break;
        t = t.addSecs(1800);
    }
    return rows;
}

struct Clock {
    const char* name;
    // The cases use type 0 for the store and type 1 for the cake shop, which leads with "三小时后送达"
    // instead of "立即送达".
    int type;
    const char* start;
    const char* end;
    int hour;
    int minute;
    QStringList rows;
};

class ArriveTimeRows : public testing::TestWithParam<Clock> {};

TEST_P(ArriveTimeRows, FollowTheClockAndTheOpeningHours) {
    const Clock& c = GetParam();
    EXPECT_EQ(SMChooseArriveTimeView::timeRows(c.type, c.start, c.end, today(c.hour, c.minute)), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, ArriveTimeRows,
    testing::Values(
        Clock{"StoreOpenBeforeTheHalfHour", 0, "08:00", "21:00", 10, 20,
              QStringList{"立即送达"} + slotRows("10:30", "21:00", false) + slotRows("08:00", "21:00", true)},
        Clock{"StoreOpenAfterTheHalfHour", 0, "08:00", "21:00", 10, 40,
              QStringList{"立即送达"} + slotRows("11:30", "21:00", false) + slotRows("08:00", "21:00", true)},
        Clock{"StoreNotYetOpen", 0, "08:00", "21:00", 6, 0,
              slotRows("08:00", "21:00", false) + slotRows("08:00", "21:00", true)},
        Clock{"StoreClosedForTheDay", 0, "08:00", "21:00", 22, 0, slotRows("08:00", "21:00", true)},
        Clock{"StoreInItsLastHalfHour", 0, "08:00", "21:00", 20, 50,
              QStringList{"立即送达"} + slotRows("08:00", "21:00", true)},
        Clock{"CakeShopEarlyMorning", 1, "09:00", "21:00", 7, 0,
              QStringList{"三小时后送达"} + slotRows("10:30", "21:00", false) +
                  slotRows("09:00", "21:00", true)},
        Clock{"CakeShopTooLateForToday", 1, "09:00", "21:00", 19, 0, slotRows("09:00", "21:00", true)},
        Clock{"StoreClosingAtMidnight", 0, "22:00", "24:00", 22, 10,
              QStringList{"立即送达", "22:30-23:00", "23:00-23:30", "23:30-00:00"} +
                  slotRows("22:00", "24:00", true)},
        // Open three hours ahead at exactly 24:00: nothing is left today, not this morning's slots.
        Clock{"CakeShopClosingAtMidnightLateEvening", 1, "21:00", "24:00", 21, 0,
              QStringList{"三小时后送达"} + slotRows("21:00", "24:00", true)},
        Clock{"QuarterHourOpeningWhileClosed", 0, "08:15", "10:15", 7, 0,
              QStringList{"08:15-08:45", "08:45-09:15", "09:15-09:45", "09:45-10:15"} +
                  slotRows("08:15", "10:15", true)},
        Clock{"NoOpeningHoursOutsideMidnight", 0, "", "", 12, 0, {}},
        Clock{"WindowPastMidnight", 0, "22:00", "02:00", 23, 0, {}}),
    [](const testing::TestParamInfo<Clock>& info) { return std::string(info.param.name); });

// The sheet on the window, with the clock set by each test.
class ArriveTimeSheet : public testing::Test {
protected:
    void SetUp() override {
        app = std::make_unique<Application>();
        app->window()->setRootViewController(new ViewController);
        app->window()->makeKeyAndVisible();
        // Held by a QPointer, so if the sheet deletes itself the pointer becomes null and the
        // delete in TearDown does nothing.
        sheet = new SMChooseArriveTimeView;
        auto shop = std::make_shared<HomeViewCakeFlowerModel>();
        shop->startTime = "08:00";
        shop->endTime = "21:00";
        sheet->setType(0);
        sheet->setSendShop(shop);
        sheet->setBlock([this](const QString& text) {
            ++calls;
            chosen = text;
        });
        // The clock returns the fixture's `now` each time it is read, so changing `now` changes
        // what the sheet sees on its next show.
        OpeningHours::setClock([this] { return now; });
    }
    void TearDown() override {
        OpeningHours::setClock({});
        delete sheet.data();
        app.reset();
    }

    void showSheet() {
        sheet->show();
        // `show` animates, so the test waits until the sheet reports itself fully shown.
        ASSERT_TRUE(ui_test::waitFor([&] { return sheet->isShown(); }));
    }
    bool gone() {
        // Done only once the sheet is hidden and its animation has ended.
        return ui_test::waitFor([&] { return !sheet->isVisible() && !sheet->isAnimating(); });
    }
    QColor rowColour(int row) const {
        // Returns an invalid QColor if the row's view is not a QLabel, so the colour check fails
        // and does not crash.
        auto* label = qobject_cast<QLabel*>(sheet->timePickerView()->viewForRow(row, 0));
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    }

    std::unique_ptr<Application> app;
    QPointer<SMChooseArriveTimeView> sheet;
    QDateTime now = today(10, 20);
    int calls = 0;
    QString chosen;
};

TEST_F(ArriveTimeSheet, ConfirmHandsBackTheFirstRowOrTheOneTurnedTo) {
    showSheet();
    EXPECT_EQ(sheet->selectedTime(), "立即送达");
    EXPECT_EQ(rowColour(0), QColor("#1a9ef2"));

    PickerView* wheel = sheet->timePickerView();
    // Clicking one row height below the wheel's centre turns it to the next row.
    ui_test::click(wheel, {wheel->width() / 2, wheel->height() / 2 + SMChooseArriveTimeView::kRowHeight});
    ASSERT_TRUE(ui_test::waitFor([&] { return sheet->selectedTime() == "10:30-11:00"; }));
    EXPECT_EQ(rowColour(1), QColor("#1a9ef2"));
    EXPECT_EQ(rowColour(0), QColor("#b5b8be"));

    ui_test::click(sheet->confirmButton());
    ASSERT_TRUE(gone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chosen, "10:30-11:00");
}

TEST_F(ArriveTimeSheet, ReopeningLaterOffersFewerSlotsOfToday) {
    showSheet();
    // At 10:20 the sheet has "立即送达", today's 21 slots from 10:30 to 20:30, and tomorrow's 26
    // slots, 48 rows in all.
    const qsizetype morning = sheet->timeDataArr().size();
    sheet->hide();
    ASSERT_TRUE(gone());

    now = today(15, 5);
    showSheet();
    EXPECT_EQ(sheet->timeDataArr().value(1), "15:30-16:00");
    // At 15:05 today's slots run from 15:30 to 20:30, which is 11 slots, so 10 fewer rows than in
    // the morning.
    EXPECT_EQ(morning - sheet->timeDataArr().size(), 10);
    EXPECT_EQ(sheet->selectedTime(), "立即送达");
}

TEST_F(ArriveTimeSheet, ATapAboveTheWheelClosesWithoutAChoice) {
    showSheet();
    ui_test::click(sheet->findChild<QPushButton*>("topView"));
    ASSERT_TRUE(gone());
    EXPECT_EQ(calls, 0);
}

TEST_F(ArriveTimeSheet, WithoutRowsConfirmSaysSoAndStays) {
    // With no shop there are no rows, so confirming shows a message, leaves the sheet up and never
    // calls the block.
    sheet->setSendShop(nullptr);
    showSheet();
    EXPECT_TRUE(sheet->timeDataArr().isEmpty());
    ui_test::click(sheet->confirmButton());
    EXPECT_EQ(VLProgressHUD::sharedHUD()->labelText(), "你还没有选择时间");
    EXPECT_TRUE(sheet->isShown());
    EXPECT_EQ(calls, 0);
}

} // namespace
