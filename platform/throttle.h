// How often a hot path looks at its input. A display asks "is a key waiting?"
// after every character; a system call or even a clock read each time would
// cost more than the character. So a check is first a count: only every
// ChecksPerClockRead checks is the clock read, and the input is really looked
// at (pumped) when IntervalMs have passed since the last look. The console's
// key check and the line's status call share this rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

struct PumpThrottle {
    static constexpr int IntervalMs = 4;
    static constexpr int ChecksPerClockRead = 64;

    int64_t LastPumpMs = -1000;
    int ChecksLeft = 0;

    // Counts one check; true when this one is to read the clock.
    bool CountCheck() { return --ChecksLeft <= 0; }
    // A run of characters shown between two checks counts as that many checks.
    void CountChecks(size_t checks) {
        ChecksLeft -= checks < size_t(ChecksPerClockRead) ? int(checks) : ChecksPerClockRead;
    }
    // Reads the clock (and starts the next count): true when a look is due.
    bool Due() {
        ChecksLeft = ChecksPerClockRead;
        return ClockMonotonicMs() - LastPumpMs >= IntervalMs;
    }
    void Pumped(int64_t now) {
        LastPumpMs = now;
        ChecksLeft = ChecksPerClockRead;
    }
};
