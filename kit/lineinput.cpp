#include "kit/lineinput.h"

#include "console/console.h"
#include "kit/fossil.h"
#include "kit/keys.h"
#include "kit/output.h"
#include "kit/settings.h"
#include "support/colourstr.h"

namespace {

bool FieldFull(const String255& text, int maxLength) {
    int length = Kit().SetupBuild ? text.Size() : VisibleLength(text.View());
    return length >= maxLength;
}

bool Printable(uint8_t c) {
    return c >= 32 && c <= 126;
}

void Backspace(String255& text) {
    if (text.Empty()) return;
    if (!Kit().SetupBuild && EndsInColourCode(text.View())) {
        text.Truncate(text.Size() - 4);
        return;
    }
    PrintString("\b \b");
    text.Truncate(text.Size() - 1);
}

}  // namespace

String255 LineInput(int maxLength, int foreground, int background, std::string_view initial) {
    if (maxLength < 1) maxLength = 1;
    PurgeInput();
    SetColour(foreground, background);
    for (int i = 0; i < maxLength; ++i) OutChar(' ');
    for (int i = 0; i < maxLength; ++i) OutChar(8);
    String255 text(initial);
    PrintString(text.View());
    SetLastKey(' ');
    while (LastKey() != 13) {
        bool taken = false, read = false;
        if (KeyWaiting()) {
            uint8_t key = ReadKey();
            if (key == 0) key = ReadKey();  // an extended key counts as its scan code
            SetLastKey(key);
            taken = true;
            if (!Kit().RemoteMode) IdleKeySeen();
            if (Printable(key) && !FieldFull(text, maxLength)) OutChar(key);
        }
        if (CharWaiting()) {
            uint8_t key = ReceiveChar();
            read = true;
            IdleKeySeen();
            if (key == 27 && CallerKeySequence() == AfterEsc::Sequence)
                key = 0;  // an arrow key: nothing to enter
            if (key != 0) {
                SetLastKey(key);
                taken = true;
                if (!FieldFull(text, maxLength) && key >= 9 && key != 255) OutChar(key);
            }
        }
        if (taken && Printable(LastKey()) && !FieldFull(text, maxLength))
            text.Append(char(LastKey()));
        if (LastKey() == 8) {
            Backspace(text);
            SetLastKey(' ');
        }
        if (WatchIdle(IdleWait::LineEntry)) {
            // The warning took a row of its own: the field again, as typed.
            SetColour(foreground, background);
            PrintString(text.View());
        }
        if (!taken && !read) KitIdle(MsUntilIdleDue());
    }
    PurgeInput();
    PrintString("\r\n");
    return text;
}
