#pragma once
// The one source of time for the whole system. The app reads the system clock;
// tests switch to a manual clock and move it forward themselves, which fires the
// main run loop's timers in time order (see RunLoop).

#include <compare>

namespace platform {

class Clock {
public:
    // Seconds since 1970 (wall time), from the system or the manual clock.
    static double now();

    static void useSystem();
    // Manual mode: time stands still at `start` until advance()/setNow().
    static void useManual(double start);
    static bool isManual();

    // Manual mode only: moves time forward by `seconds`, firing every timer that
    // falls due on the way, in time order, with now() equal to each timer's fire
    // time while it runs. Timers scheduled by callbacks during the advance fire too
    // when they fall inside it. Posted tasks run between timers.
    static void advance(double seconds);
};

// A point in time, seconds since 1970 as a double (NSDate).
struct Date {
    double seconds = 0;

    static Date now() { return Date{Clock::now()}; }
    static Date dateWithTimeIntervalSince1970(double s) { return Date{s}; }
    static Date dateWithTimeIntervalSinceNow(double s) { return Date{Clock::now() + s}; }

    double timeIntervalSince1970() const { return seconds; }
    double timeIntervalSinceNow() const { return seconds - Clock::now(); }
    double timeIntervalSinceDate(const Date& other) const { return seconds - other.seconds; }
    Date dateByAddingTimeInterval(double s) const { return Date{seconds + s}; }

    auto operator<=>(const Date&) const = default;
};

} // namespace platform
