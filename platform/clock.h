// Time of day and a monotonic millisecond count, behind a seam that tests set.
#pragma once

#include <cstdint>

struct TimeOfDay {
    int Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

// The wall clock's date and time where the machine is, with that place's
// offset from UTC, and the moment as seconds and nanoseconds since 1970.
struct LocalDateTime {
    int Year = 1970, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
    int OffsetMinutes = 0;  // east of UTC
    int64_t EpochSeconds = 0;
    int Nanoseconds = 0;
};

struct ClockOps {
    TimeOfDay (*Now)();
    int64_t (*MonotonicMs)();               // cheap: read often on hot paths
    LocalDateTime (*LocalNow)() = nullptr;  // nullptr: the system's
};

TimeOfDay ClockNow();
int64_t ClockMonotonicMs();
LocalDateTime ClockLocalNow();
// A second since 1970 as the local time it was (nanoseconds 0).
LocalDateTime LocalAt(int64_t epochSeconds);

// Milliseconds from now until the minute of the time of day next changes.
int MsUntilNextMinute();

void SetClockOps(const ClockOps* ops);  // nullptr restores the system clock
void ResetClock();
