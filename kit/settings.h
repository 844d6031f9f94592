// The door state that the kit reads: the caller's port, graphics mode and
// minutes, set once by the program's start-up.
#pragma once

#include <cstdint>

#include "support/bstring.h"

// Why the kit ended a call that it ended with a lost carrier's code: the
// caller's minutes were used up, or the caller was idle too long (anything
// else with that code is the line or a signal).
enum class KitEndCause : uint8_t { None, TimeUsedUp, Idle };

struct KitSettings {
    uint8_t ComPort = 0;      // 1 = COM1; 0 = a local call
    bool RemoteMode = false;  // ComPort is not 0; off: no driver call at all
    BoundedString<2> GraphicsMode;
    uint16_t MinutesLeft = 0;
    uint16_t IdleMinutes = 0;  // the call ends after this long without a caller's key; 0: never
    int LastMinute = 0;
    bool SetupBuild = false;
    KitEndCause EndCause = KitEndCause::None;
};

extern KitSettings KitState;
inline KitSettings& Kit() {
    return KitState;
}
