#include "platform/clock.h"

#include <time.h>

namespace {

TimeOfDay SystemNow() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec, int(ts.tv_nsec / 10000000)};
}

int64_t SystemMonotonicMs() {
    // The coarse clock is read from the vDSO without a system call.
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

LocalDateTime LocalOf(timespec ts) {
    tm local;
    localtime_r(&ts.tv_sec, &local);
    LocalDateTime t;
    t.Year = local.tm_year + 1900;
    t.Month = local.tm_mon + 1;
    t.Day = local.tm_mday;
    t.Hour = local.tm_hour;
    t.Minute = local.tm_min;
    t.Second = local.tm_sec;
    t.OffsetMinutes = int(local.tm_gmtoff / 60);
    t.EpochSeconds = int64_t(ts.tv_sec);
    t.Nanoseconds = int(ts.tv_nsec);
    return t;
}

LocalDateTime SystemLocalNow() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return LocalOf(ts);
}

const ClockOps SystemClock = {SystemNow, SystemMonotonicMs, SystemLocalNow};
const ClockOps* Ops = &SystemClock;

}  // namespace

void SetClockOps(const ClockOps* ops) {
    Ops = ops ? ops : &SystemClock;
}
void ResetClock() {
    Ops = &SystemClock;
}

TimeOfDay ClockNow() {
    return Ops->Now();
}
int64_t ClockMonotonicMs() {
    return Ops->MonotonicMs();
}
LocalDateTime LocalAt(int64_t epochSeconds) {
    timespec ts{};
    ts.tv_sec = time_t(epochSeconds);
    return LocalOf(ts);
}

LocalDateTime ClockLocalNow() {
    return Ops->LocalNow ? Ops->LocalNow() : SystemLocalNow();
}

int MsUntilNextMinute() {
    TimeOfDay t = ClockNow();
    int ms = (59 - t.Second) * 1000 + (100 - t.Hundredths) * 10;
    // A little past the change, so that the wake-up sees the new minute.
    return ms + 5;
}
