// The door communications kit: the caller's serial port, output to caller and
// local screen at once with colour codes, key input that watches time and
// carrier, line input and the display of text files. The setup program runs
// the same modules in their reduced build (KitSettings::SetupBuild).
#pragma once

#include <cstdint>

#include "support/bstring.h"

struct KitSettings {
    uint8_t ComPort = 0;     // 1 = COM1; 0 = a local call
    bool RemoteMode = false;  // ComPort is not 0; off: no driver call at all
    BoundedString<2> GraphicsMode;
    uint16_t MinutesLeft = 0;
    int LastMinute = 0;
    bool SetupBuild = false;
};

extern KitSettings KitState;
inline KitSettings& Kit() { return KitState; }

// Every module's reset, in one list: start-up and test fixtures call it.
void KitResetAll();

#include "kit/display.h"
#include "kit/fossil.h"
#include "kit/keys.h"
#include "kit/lineinput.h"
#include "kit/output.h"
