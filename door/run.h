// The door program's frame: start-up, the door run, the status bars and the
// ordinary end. The exit codes are in platform/exitcodes.h.
#pragma once

#include <cstdint>

#include "platform/exitcodes.h"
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
};

DoorSettings& Door();

constexpr int MaxAuthorLength = 30;

// The program name and version, 20 characters ("α" is code page 437 224).
constexpr const char* ProgramTitle = "Tarnwick v1.08 \xE0lpha";
// Nine characters behind the title on the banner lines.
constexpr const char* BannerCredit = " on Linux";

[[noreturn]] void DoorMain();
void LoadDoorSettings();
void RunDoor();
void DrawStatusBars();
void EndDoorRun();

// The texts of the two status bars, as drawn.
String255 BannerLine();
String255 ChatBannerLine();
String255 StatusLine();
void BuildStatusText();

// Every module of the door program back to its state at program start.
void DoorResetAll();
