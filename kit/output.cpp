#include "kit/output.h"

#include <cstdio>
#include <cstring>

#include "console/ansi.h"
#include "console/console.h"
#include "kit/fossil.h"
#include "kit/settings.h"
#include "support/colourcode.h"

namespace {

struct OutputState {
    ColourCodeReader Codes;
};
OutputState State;

void SetupOutChar(uint8_t ch) {
    if (Kit().RemoteMode) SendChar(ch);
    WriteAnsiResult(AnsiInterpret(ch));
}

void DoorOutChar(uint8_t ch) {
    ColourCodeReader& codes = State.Codes;
    CodeStep step = ReadColourCode(&codes, ch);
    if (step == CodeStep::Broken) {
        SendString(codes.Broken.View());
        WriteConsole(codes.Broken.View());
    } else if (step == CodeStep::Colour) {
        SetColour(codes.Foreground, codes.Background);
    }
    bool text = step == CodeStep::Text;
    if (Kit().RemoteMode && text && ch != 27) SendChar(ch);
    // Every character goes through the interpreter, those of codes too; only
    // text is written to the local screen.
    AnsiResult shown = AnsiInterpret(ch);
    if (ch != 27 && text) WriteAnsiResult(shown);
}

}  // namespace

void OutputReset() {
    State = OutputState{};
}

void KitInit() {
    State.Codes.InCode = false;
    State.Codes.Digits.Clear();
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
