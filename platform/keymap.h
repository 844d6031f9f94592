// Bytes from the sysop's terminal → PC keys. A plain key is its code page 437
// byte (UTF-8 input is decoded); an extended key (ALT with a letter, function
// keys, cursor keys) is its PC scan code, which the console hands out as 0
// followed by the code. ESC alone is told apart from the start of a key's
// sequence by a short delay: the caller of KeyMapFeed runs KeyMapExpire when
// no byte followed within KeyMapEscDelayMs.
#pragma once

#include <cstdint>

struct PcKey {
    uint8_t Code;
    bool Extended;  // Code is a scan code
};

constexpr int KeyMapEscDelayMs = 40;
constexpr int KeyMapMaxOut = 4;  // at most this many keys per call

enum KeyMapState { KeyGround, KeyEscape, KeyCsi, KeySs3, KeyUtf8 };

void KeyMapReset();
KeyMapState KeyMapCurrent();
// Feeds one byte; writes the keys it completes to out and returns their count.
int KeyMapFeed(uint8_t byte, PcKey* out);
// A sequence left unfinished: ESC alone comes out as 27, a half sequence is dropped.
int KeyMapExpire(PcKey* out);
bool KeyMapPending();

// PC scan codes the door acts on.
constexpr uint8_t ScanAltP = 25;
constexpr uint8_t ScanAltC = 46;
constexpr uint8_t ScanAltW = 17;
constexpr uint8_t ScanF1 = 59;
