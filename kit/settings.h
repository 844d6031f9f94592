// The door state that the kit reads: the caller's port, graphics mode and
// minutes, set once by the program's start-up.
#pragma once

#include <cstdint>

#include "support/bstring.h"

struct KitSettings {
    uint8_t ComPort = 0;     // 1 = COM1; 0 = a local call
    bool RemoteMode = false;  // ComPort is not 0; off: no driver call at all
    BoundedString<2> GraphicsMode;
    uint16_t MinutesLeft = 0;
    uint16_t IdleMinutes = 0;  // the call ends after this long without a caller's key; 0: never
    int LastMinute = 0;
    bool SetupBuild = false;
};

extern KitSettings KitState;
inline KitSettings& Kit() { return KitState; }
