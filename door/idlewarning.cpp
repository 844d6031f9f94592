#include "door/idlewarning.h"

#include <cstdio>

#include "console/console.h"
#include "door/editlines.h"
#include "door/texts.h"
#include "kit/output.h"

void ShowIdleWarning(IdleWait where, int seconds) {
    uint8_t attribute = TextAttribute();
    TextName when = seconds >= 90  ? TextName::IdleMinutes
                    : seconds > 45 ? TextName::IdleAMinute
                                   : TextName::IdleSeconds;
    char number[16];
    std::snprintf(number, sizeof number, "%d",
                  when == TextName::IdleMinutes ? (seconds + 30) / 60 : seconds);
    PrintString("\r\n");
    Colour(14);
    PrintString(Text(TextName::IdleQuestion));
    Colour(9);
    PrintString(Text(TextName::IdleEndsIn));
    TextParts parts = SplitText(TextRowOf(when), Text(when));
    PrintString(parts.Before);
    if (TextRowOf(when).Value == TextValue::Number) PrintString(number);
    PrintString(parts.After);
    PrintString(Text(TextName::IdleEnd));
    OutChar(7);
    PrintString("\r\n");
    if (where == IdleWait::Typing) {
        ShowCurrentLine();
        return;
    }
    // Back to the colours of the prompt that the caller was answering.
    SetColour((attribute & 0x0F) | (attribute & 0x80 ? 16 : 0), (attribute >> 4) & 7);
}
