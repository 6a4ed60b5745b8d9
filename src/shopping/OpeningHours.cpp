/*
 * Answers whether a shop's "HH:mm" window holds a given moment, reading time from a clock that
 * defaults to the system time and can be replaced. Every clock-based test goes through now(). The
 * parsing helpers turn each time text into whole hours and minutes before the window test compares
 * them.
 */
#include "shopping/OpeningHours.h"

namespace {

OpeningHours::Clock& currentClock() {
    // A function-local static, so the clock exists before any call; a default-constructed
    // std::function is empty and tests false in now().
    static OpeningHours::Clock current;
    return current;
}

// Reads the leading digits the way a shop's times have always been read: "9" and "09" are 9, and
// text that is not a number is 0 rather than an error.
int leadingNumber(QStringView text) {
    int value = 0;
    for (const QChar c : text) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            break;
        value = value * 10 + (c.unicode() - '0');
        // Stops once the value passes 10000, so a long run of digits cannot overflow the int.
        if (value > 10000)
            break;
    }
    return value;
}

} // namespace

QDateTime OpeningHours::now() {
    return currentClock() ? currentClock()() : QDateTime::currentDateTime();
}

void OpeningHours::setClock(Clock newClock) {
    currentClock() = std::move(newClock);
}

int OpeningHours::hourOf(const QString& time) {
    return leadingNumber(QStringView(time).left(2));
}

int OpeningHours::minuteOf(const QString& time) {
    // Skips the two hour digits and the colon, so "08:30" gives 30; a text of three characters or
    // fewer gives 0.
    return time.size() > 3 ? leadingNumber(QStringView(time).mid(3)) : 0;
}

bool OpeningHours::isOnSaleTime(const QString& startTime, const QString& endTime, const QDateTime& at,
                                int hoursAhead) {
    const int hour = at.time().hour() + hoursAhead;
    const int minute = at.time().minute();
    const int startHour = hourOf(startTime);
    const int startMinute = minuteOf(startTime);
    const int endHour = hourOf(endTime);
    const int endMinute = minuteOf(endTime);

    // Example with the window "08:30"–"20:00": at 08:15 the hour equals the start hour and 15 <
    // 30, so the result is false. Three hours ahead of 17:10, the moved hour 20 equals the end
    // hour and 10 > 0, so it is false too.
    if (hour < startHour || hour > endHour)
        return false;
    // A window inside one hour ("08:30"–"08:45") must hold the minute on both sides.
    if (hour == startHour && hour == endHour)
        return minute >= startMinute && minute <= endMinute;
    if (hour == startHour)
        return minute >= startMinute;
    if (hour == endHour)
        return minute <= endMinute;
    return true;
}

bool OpeningHours::isOnSaleTimeWithStartTime(const QString& startTime, const QString& endTime) {
    return isOnSaleTime(startTime, endTime, now());
}

bool OpeningHours::isOnSaleTimeAfterThreeHoursWithStartTime(const QString& startTime,
                                                            const QString& endTime) {
    return isOnSaleTime(startTime, endTime, now(), 3);
}

QString OpeningHours::getCurrentTime() {
    // For example, 09:05:07 gives "090507".
    return now().toString(QStringLiteral("HHmmss"));
}
