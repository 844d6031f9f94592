#include "door/opening.h"

#include <cstdio>

#include "door/statusbar.h"
#include "door/texts.h"
#include "kit/display.h"
#include "kit/fossil.h"
#include "kit/keys.h"
#include "kit/output.h"
#include "kit/settings.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "records/calllog.h"
#include "setup/configrecord.h"
#include "support/colourstr.h"
#include "support/doorsys.h"

namespace {

// A line that cannot be used ends the door before anything is shown, with
// its reason where the BBS's log has it.
[[noreturn]] void NoLine() {
    char text[600];
    std::snprintf(text, sizeof text, "the caller's line %s cannot be used: %s",
                  FossilPortSpec(Kit().ComPort), FossilLineError());
    EndWithReason(ExitNoPort, text);
}

}  // namespace

void OpenCallerLine() {
    if (!FossilInit()) NoLine();
    const DoorSettings& door = Door();
    uint16_t speed = door.LockedSpeedFlag ? LockedSpeedRate(door.LockedSpeed) : DropInfo().BaudRate;
    SetLine(speed, door.DataBits, door.Parity, door.StopBits);
    if (!FossilInit()) NoLine();
}

namespace {

// The pause prompt from the colour already set (14), then the key.
void PauseInColour() {
    PrintString(Text(TextName::Paused));
    Colour(5);
    PrintString(Text(TextName::PausedDash));
    Colour(9);
    PrintString(Text(TextName::PressAKey));
    DrawStatusBars();
    WaitKeyEcho();
}

}  // namespace

void PausePrompt() {
    Colour(14);
    PauseInColour();
}

void ShowOpeningScreens() {
    // What was typed before the door started (the Enter that chose it from
    // the BBS's menu) is not the key that stops the logon screen.
    PurgeInput();
    DisplayFile(LogonFileName);
    // Colour 14 once, for the six line feeds and "Paused" alike.
    Colour(14);
    PrintString("\n\n\n\n\n\n\r");
    PauseInColour();
    ClearScreen();
    PrintString("\r\r");
    Colour(14);
    PrintString(Repeat('\xCD', 57).View());
    PrintString("\r\n");
    Colour(9);
    PrintString(ProgramTitle);
    PrintString(Text(TextName::Credit));
    PrintString("\r\n");
    Colour(14);
    PrintString(Repeat('\xCD', 57).View());
    PrintString("\r\n\n\n");
    PrintString("\r\n");
}

bool AskToLeaveMessage() {
    Colour(5);
    PrintString(Text(TextName::OpeningQuestion));
    DrawStatusBars();
    // The question's keys: yes, then no.
    std::string keys = Keys(TextName::OpeningKeys);
    char answer;
    do {
        answer = UpperCase(char(WaitKey()));
    } while (keys.find(answer) == std::string::npos);
    char text[2] = {answer, 0};
    PrintString(text);
    return answer == keys[0];
}
