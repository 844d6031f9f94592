#include "kit/output.h"

#include <cstdio>
#include <cstring>

#include "console/ansi.h"
#include "console/console.h"
#include "kit/fossil.h"
#include "kit/settings.h"

namespace {

struct OutputState {
    bool InColourCode = false;
    BoundedString<2> CodeDigits;
    // The digits of the last complete code: they stand in for digits that a
    // code closed too early leaves out.
    char LastDigits[2] = {'0', '7'};
};
OutputState State;

const char* const ForegroundText[32] = {
    "[0;30;",   "[0;34;",   "[0;32;",   "[0;36;",   "[0;31;",   "[0;35;",   "[0;33;",   "[0;37;",
    "[0;1;30;", "[0;1;34;", "[0;1;32;", "[0;1;36;", "[0;1;31;", "[0;1;35;", "[0;1;33;", "[0;1;",
    "[0;5;30;", "[0;5;34;", "[0;5;32;", "[0;5;36;", "[0;5;31;", "[0;5;35;", "[0;5;33;", "[0;5;37;",
    "[0;1;5;30;", "[0;1;5;34;", "[0;1;5;32;", "[0;1;5;36;", "[0;1;5;31;", "[0;1;5;35;", "[0;1;5;33;",
    "[0;1;5;",
};
const char* const BackgroundText[8] = {"", "44", "42", "46", "41", "45", "43", "47"};

int HexValue(char c) { return c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10; }
bool IsCodeDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Builds the sequence text without ESC and "m"; returns its length.
int BuildColourText(int foreground, int background, char* text) {
    int n = 0;
    if (foreground >= 0 && foreground <= 31) {
        std::strcpy(text, ForegroundText[foreground]);
        n = int(std::strlen(text));
    }
    if (background == 0) {
        if (n > 0) --n;
    } else if (background >= 1 && background <= 7) {
        std::memcpy(text + n, BackgroundText[background], 2);
        n += 2;
    }
    text[n] = '\0';
    return n;
}

void CompleteCode() {
    char first, second;
    if (State.CodeDigits.Size() == 2) {
        first = State.CodeDigits.At(0);
        second = State.CodeDigits.At(1);
    } else if (State.CodeDigits.Size() == 1) {
        first = State.CodeDigits.At(0);
        second = State.LastDigits[1];
    } else {
        first = second = State.LastDigits[1];
    }
    State.LastDigits[0] = first;
    State.LastDigits[1] = second;
    int background = first >= '0' && first <= '9' ? first - '0' : 0;
    SetColour(HexValue(second), background);
}

void SetupOutChar(uint8_t ch) {
    if (Kit().RemoteMode) SendChar(ch);
    WriteAnsiResult(AnsiInterpret(ch));
}

void DoorOutChar(uint8_t ch) {
    bool consumed = false;
    if (State.InColourCode && ch != '@') {
        if (State.CodeDigits.Size() < 2 && IsCodeDigit(ch)) {
            State.CodeDigits.Append(char(ch));
        } else {
            State.InColourCode = false;
            BoundedString<4> broken("@");
            broken.Append(State.CodeDigits.View());
            broken.Append(char(ch));
            SendString(broken.View());
            WriteConsole(broken.View());
            consumed = true;
        }
    }
    if (ch == '@' && State.InColourCode) {
        CompleteCode();
        State.InColourCode = false;
        consumed = true;
    }
    if (ch == '@' && !State.InColourCode && !consumed) {
        State.InColourCode = true;
        State.CodeDigits.Clear();
    }
    if (Kit().RemoteMode && !consumed && !State.InColourCode && ch != 27) SendChar(ch);
    AnsiResult shown = AnsiInterpret(ch);
    if (ch != 27 && !consumed && !State.InColourCode) WriteAnsiResult(shown);
}

}  // namespace

void OutputReset() { State = OutputState{}; }

void KitInit() {
    State.InColourCode = false;
    State.CodeDigits.Clear();
}

void OutChar(uint8_t ch) {
    if (Kit().SetupBuild)
        SetupOutChar(ch);
    else
        DoorOutChar(ch);
}

void PrintString(std::string_view s) {
    for (char c : s) OutChar(uint8_t(c));
}

void ColourSequence(int foreground, int background, char* out, int size) {
    char text[16];
    BuildColourText(foreground, background, text);
    std::snprintf(out, size_t(size), "\x1b%sm", text);
}

void SetColour(int foreground, int background) {
    char sequence[20];
    ColourSequence(foreground, background, sequence, sizeof sequence);
    bool graphics = Kit().GraphicsMode == "GR";
    if (Kit().SetupBuild) {
        // The reduced build renders its own sequence through the interpreter.
        if (graphics) PrintString(sequence);
        return;
    }
    if (foreground >= 0 && foreground <= 31) ::SetForeground(foreground);
    if (background >= 0 && background <= 7) ::SetBackground(background);
    if (graphics) SendString(sequence);
}

void ClearScreen() {
    PrintString("\x0c");
    ClearWindow();
}
