#include "door/idlewarning.h"

#include <cstdio>

#include "console/console.h"
#include "door/editlines.h"
#include "kit/output.h"

void ShowIdleWarning(IdleWait where, int seconds) {
    uint8_t attribute = TextAttribute();
    char when[40];
    if (seconds >= 90)
        std::snprintf(when, sizeof when, "%d minutes", (seconds + 30) / 60);
    else if (seconds > 45)
        std::snprintf(when, sizeof when, "a minute");
    else
        std::snprintf(when, sizeof when, "%d seconds", seconds);
    PrintString("\r\n");
    Colour(14);
    PrintString("Are you still there?");
    Colour(9);
    PrintString(" Press a key, or the call ends in ");
    PrintString(when);
    PrintString(".");
    OutChar(7);
    PrintString("\r\n");
    if (where == IdleWait::Typing) {
        ShowCurrentLine();
        return;
    }
    // Back to the colours of the prompt that the caller was answering.
    SetColour((attribute & 0x0F) | (attribute & 0x80 ? 16 : 0), (attribute >> 4) & 7);
}
