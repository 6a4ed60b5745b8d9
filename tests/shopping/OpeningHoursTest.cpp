#include "shopping/OpeningHours.h"

#include "ShoppingTestData.h"

#include <gtest/gtest.h>

namespace {

struct HoursCase {
    const char* start;
    const char* end;
    int hour;
    int minute;
    int hoursAhead;
    bool open;
};

class OpeningHoursWindow : public testing::TestWithParam<HoursCase> {};

TEST_P(OpeningHoursWindow, DecidesByHourAndMinute) {
    const HoursCase& w = GetParam();
    EXPECT_EQ(OpeningHours::isOnSaleTime(w.start, w.end, today(w.hour, w.minute), w.hoursAhead), w.open)
        << w.start << "-" << w.end << " at " << w.hour << ":" << w.minute << " +" << w.hoursAhead;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, OpeningHoursWindow,
    testing::Values(
        // An ordinary day: both edges are inside, the minute matters only in the edge hours.
        HoursCase{"08:00", "21:00", 7, 59, 0, false}, HoursCase{"08:00", "21:00", 8, 0, 0, true},
        HoursCase{"08:30", "21:00", 8, 29, 0, false}, HoursCase{"08:30", "21:00", 12, 5, 0, true},
        HoursCase{"08:00", "21:00", 21, 0, 0, true}, HoursCase{"08:00", "21:30", 21, 31, 0, false},
        HoursCase{"08:00", "21:00", 22, 0, 0, false},
        // A window inside one hour holds the minute on both sides.
        HoursCase{"08:30", "08:45", 8, 50, 0, false}, HoursCase{"08:30", "08:45", 8, 29, 0, false},
        HoursCase{"08:30", "08:45", 8, 30, 0, true}, HoursCase{"08:30", "08:45", 8, 45, 0, true},
        // The three-hour test moves the hour, not the minute, and never wraps it.
        HoursCase{"09:00", "21:00", 7, 0, 3, true}, HoursCase{"09:00", "21:00", 5, 59, 3, false},
        HoursCase{"09:00", "21:00", 18, 10, 3, false},
        // Moved to 24, only a window closing at "24:00" holds it, and only on the hour.
        HoursCase{"09:00", "24:00", 21, 0, 3, true}, HoursCase{"09:00", "24:00", 21, 10, 3, false},
        HoursCase{"00:00", "24:00", 22, 0, 3, false},
        // A closing hour of 24 keeps the last hour open.
        HoursCase{"06:00", "24:00", 23, 59, 0, true},
        // Past midnight the window never holds: the closing hour is below the opening hour.
        HoursCase{"22:00", "02:00", 23, 0, 0, false}, HoursCase{"22:00", "02:00", 1, 0, 0, false},
        // Missing times are midnight to midnight: open only in the first minute.
        HoursCase{"", "", 0, 0, 0, true}, HoursCase{"", "", 0, 1, 0, false}),
    [](const testing::TestParamInfo<HoursCase>& info) {
        const HoursCase& w = info.param;
        std::string name = std::string(w.start) + "_" + w.end + "_at_" + std::to_string(w.hour) + "_" +
                           std::to_string(w.minute) + "_plus" + std::to_string(w.hoursAhead);
        for (char& c : name)
            if (c == ':')
                c = 'h';
        return name.empty() || name[0] == '_' ? "none" + name : name;
    });

class OpeningHoursClock : public testing::Test {
protected:
    void TearDown() override { OpeningHours::setClock({}); }
};

TEST_F(OpeningHoursClock, TheNamedTestsReadTheSetClockAndAnEmptyClockIsTheSystemsAgain) {
    QDateTime at = today(6, 10, 42);
    OpeningHours::setClock([&] { return at; });
    EXPECT_EQ(OpeningHours::getCurrentTime(), "061042");
    EXPECT_FALSE(OpeningHours::isOnSaleTimeWithStartTime("08:00", "21:00"));
    EXPECT_TRUE(OpeningHours::isOnSaleTimeAfterThreeHoursWithStartTime("08:00", "21:00"));

    at = today(21, 5);
    EXPECT_FALSE(OpeningHours::isOnSaleTimeWithStartTime("08:00", "21:00"));

    OpeningHours::setClock({});
    EXPECT_LE(qAbs(OpeningHours::now().secsTo(QDateTime::currentDateTime())), 5);
}

TEST(OpeningHoursTimes, ReadLeadingDigitsAndTreatOddTextAsZero) {
    EXPECT_EQ(OpeningHours::hourOf("24:00"), 24);
    EXPECT_EQ(OpeningHours::minuteOf("08:15"), 15);
    EXPECT_EQ(OpeningHours::hourOf(""), 0);
    EXPECT_EQ(OpeningHours::minuteOf("8"), 0);
    EXPECT_EQ(OpeningHours::hourOf("ab:cd"), 0);
    EXPECT_EQ(OpeningHours::minuteOf("09:5x"), 5);
}

} // namespace
