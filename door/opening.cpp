#include "door/opening.h"

#include "door/statusbar.h"
#include "kit/display.h"
#include "kit/fossil.h"
#include "kit/keys.h"
#include "kit/output.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "setup/configrecord.h"
#include "support/colourstr.h"
#include "support/doorsys.h"

namespace {

}  // namespace

void OpenCallerLine() {
    if (!FossilInit()) Halt(ExitNoPort);
    const DoorSettings& door = Door();
    uint16_t speed = door.LockedSpeedFlag ? LockedSpeedRate(door.LockedSpeed) : DropInfo().BaudRate;
    SetLine(speed, door.DataBits, door.Parity, door.StopBits);
    if (!FossilInit()) Halt(ExitNoPort);
}

void ShowOpeningScreens() {
    DisplayFile(LogonFileName);
    Colour(14);
    PrintString("\n\n\n\n\n\n\r");
    PrintString("Paused");
    Colour(5);
    PrintString(" \xC4 ");
    Colour(9);
    PrintString("Press a key ");
    DrawStatusBars();
    WaitKeyEcho();
    ClearScreen();
    PrintString("\r\r");
    Colour(14);
    PrintString(Repeat('\xCD', 57).View());
    PrintString("\r\n");
    Colour(9);
    PrintString(ProgramTitle);
    PrintString(" \xC4 a message for the next caller\r\n");
    Colour(14);
    PrintString(Repeat('\xCD', 57).View());
    PrintString("\r\n\n\n");
    PrintString("\r\n");
}

bool AskToLeaveMessage() {
    Colour(5);
    PrintString(OpeningQuestion);
    DrawStatusBars();
    char answer;
    do {
        answer = UpperCase(char(WaitKey()));
    } while (answer != 'Y' && answer != 'N');
    char text[2] = {answer, 0};
    PrintString(text);
    return answer == 'Y';
}
