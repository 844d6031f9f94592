// The door's state and its two status bars. The state (the BBS's name, the
// message file's path, the line settings, the texts of the status line) is
// set once by the start-up and read by every part of the run; the bars are
// drawn on the local screen only: the banner on row 1 (the program's title and
// the sysop's keys) and the status line on row 25 (the caller, the speed, the
// minutes left). Every other row is the work window.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/bstring.h"

struct DoorSettings {
    String255 BbsName;
    String255 MessageFilePath;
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
};

DoorSettings& Door();
void StatusBarReset();

constexpr int MaxAuthorLength = 30;

// The program name and version, 20 characters ("α" is code page 437 224).
constexpr const char* ProgramTitle = "Tarnwick v1.08 \xE0lpha";
constexpr const char* ProgramVersion = "1.08";
// Nine characters behind the title on the banner lines.
constexpr const char* BannerCredit = " on Linux";

// The texts of the two status bars, as drawn.
String255 BannerLine();
String255 ChatBannerLine();
String255 StatusLine();
// The caller's part of the status line; cuts the caller's name to 30.
void BuildStatusText();

// Both bars; the work window and the cursor in it stay as they were, and the
// colour is white on black.
void DrawStatusBars();
// The banner row alone with the given text (the chat's keys while it runs).
void DrawBanner(std::string_view text);
