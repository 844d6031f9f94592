// The door's state for the whole run, set once by the start-up and read by
// every part of it: the BBS's name, the message file's path, the line
// settings, the texts of the status line, and the caller's real name and
// whether the message went out as ANONYMOUS.
#pragma once

#include <cstdint>

#include "support/bstring.h"

struct DoorSettings {
    String255 BbsName;
    uint8_t DataBits = 8, StopBits = 1;
    char Parity = 'N';
    uint8_t LockedSpeedFlag = 0, LockedSpeed = 0;
    uint16_t MinutesShown = 0;
    String255 StatusText;
    String255 TimeLeftText;
    // The caller's name as the drop file gives it, also when the message is
    // posted as ANONYMOUS, and whether it was.
    BoundedString<36> RealName;
    bool PostedAnonymously = false;
    // A caller's turn (limit = HOURS; 0: none, door/turn.h).
    uint16_t LimitHours = 0;
};

DoorSettings& Door();
void DoorSettingsReset();

// The longest author's name a message carries: the drop file's name is cut
// to it at start-up.
constexpr int MaxAuthorLength = 30;

// The program name and version, 20 characters ("α" is code page 437 224).
constexpr const char* ProgramTitle = "Tarnwick v1.08 \xE0lpha";
constexpr const char* ProgramVersion = "1.08";
