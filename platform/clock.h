// Time of day and a monotonic millisecond count, behind a seam that tests set.
#pragma once

#include <cstdint>

struct TimeOfDay {
    int Hour = 0, Minute = 0, Second = 0, Hundredths = 0;
};

struct ClockOps {
    TimeOfDay (*Now)();
    int64_t (*MonotonicMs)();  // cheap: read often on hot paths
};

TimeOfDay ClockNow();
int64_t ClockMonotonicMs();

// Milliseconds from now until the minute of the time of day next changes.
int MsUntilNextMinute();

void SetClockOps(const ClockOps* ops);  // nullptr restores the system clock
void ResetClock();
