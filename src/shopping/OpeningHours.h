#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// Whether a shop takes orders at a given moment, by its "HH:mm" opening and closing times. The home
// screen's closed notice, the delivery-time sheet and the checkout all decide by this one rule, and
// all read the time through the one clock here, so a test that sets the clock sees them agree.
class OpeningHours final {
public:
    using Clock = std::function<QDateTime()>;

    // The local time every opening-hours decision reads.
    static QDateTime now();
    // Replaces the clock; an empty clock brings back the system's.
    static void setClock(Clock clock);

    // The hour is the first two characters, the minute what follows the colon; an empty text is
    // midnight. A closing hour of 24 is kept as 24.
    static int hourOf(const QString& time);
    static int minuteOf(const QString& time);

    // The window test, with the hour of `at` moved `hoursAhead` forward. The hour is not wrapped
    // past midnight, so a moved hour of 24 fits only a window that closes at 24, and a window that
    // closes after midnight ("22:00"–"02:00") is never open. Seconds are ignored.
    static bool isOnSaleTime(const QString& startTime, const QString& endTime, const QDateTime& at,
                             int hoursAhead = 0);

    // The same on the clock: the community store's test, and the cake and flower shops' test made
    // three hours ahead, since those deliver three hours after the order at the earliest.
    static bool isOnSaleTimeWithStartTime(const QString& startTime, const QString& endTime);
    static bool isOnSaleTimeAfterThreeHoursWithStartTime(const QString& startTime, const QString& endTime);

    // The clock's time as "HHmmss".
    static QString getCurrentTime();
};
