#include "door/editor.h"

#include <cstdio>

#include "console/console.h"
#include "door/recall.h"
#include "door/run.h"
#include "kit/kit.h"
#include "platform/halt.h"
#include "platform/keymap.h"
#include "support/colourstr.h"

namespace {

EditorState State;

void Spaces(int n) { PrintString(Repeat(' ', n).View()); }

void SendKey(uint8_t key) {
    char text[2] = {char(key), 0};
    PrintString(std::string_view(text, 1));
}

void NewLine(const char* lineEnd) {
    ++State.CurrentLine;
    PrintString(lineEnd);
    LinePrompt(State.CurrentLine);
}

void WordWrap(uint8_t key) {
    if (State.WordBuffer.Empty() && key == ' ') {
        NewLine("\r\n");
        return;
    }
    String255& line = Line(State.CurrentLine);
    line.Truncate(line.Size() - State.WordBuffer.Size());
    for (int i = VisibleLength(State.WordBuffer.View()) + 1; i > 0; --i) PrintString("\b \b");
    NewLine("\r\n");
    if (!State.WordBuffer.Empty()) {
        Line(State.CurrentLine) = State.WordBuffer;
        PrintString(State.WordBuffer.View());
    }
    SendKey(key);
    State.WordBuffer.Clear();
}

void Backspace() {
    State.EditState = KeyUsed;
    String255& line = Line(State.CurrentLine);
    if (CursorColumn() == 5 && line.Size() <= 1) return;
    if (EndsInColourCode(line.View())) {
        line.Truncate(line.Size() - 4);
        State.WordBuffer.Truncate(State.WordBuffer.Size() - 4);
        return;
    }
    PrintString("\b \b");
    line.Truncate(line.Size() - 1);
    State.WordBuffer.Truncate(State.WordBuffer.Size() - 1);
}

// Pages the sysop: the caller hears the bell twice, the sysop six tones.
void Bell() {
    OutChar(7);
    static const int tones[][2] = {{100, 100}, {200, 100}, {500, 100}, {700, 100}, {900, 100}, {1000, 200}};
    for (const auto& tone : tones) {
        StartTone(tone[0]);
        WaitMs(tone[1]);
    }
    StopTone();
}

// A local extended key: ALT-P ends the call, ALT-C chats, ALT-W quotes; the
// rest (arrows, function keys) are no part of a message and are ignored.
uint8_t ExtendedKey() {
    uint8_t scan = ReadKey();
    if (scan == ScanAltP) Halt(ExitPunted);
    if (scan == ScanAltC) {
        SysopChat();
        return scan;
    }
    if (scan == ScanAltW) return 17;
    State.EditState = KeyUsed;
    return scan;
}

void UpdateTimeLeft() {
    char text[8];
    std::snprintf(text, sizeof text, "%u", unsigned(Kit().MinutesLeft));
    Door().TimeLeftText = text;
    if (Kit().MinutesLeft != Door().MinutesShown) {
        Door().MinutesShown = Kit().MinutesLeft;
        DrawStatusBars();
    }
}

}  // namespace

EditorState& Editor() { return State; }

String255& Line(int n) {
    if (n < 1) n = 1;
    if (n > MessageLineCount) n = MessageLineCount;
    return State.MessageLines[n];
}

void EditorReset() { State = EditorState{}; }

void EditorHeader() {
    Colour(9);
    Spaces(17);
    PrintString("\xDA");
    PrintString(Repeat('\xC4', 45).View());
    PrintString("\xBF\r\n");
    Spaces(17);
    PrintString("\xB3 ");
    Colour(15);
    PrintString("Zidorez az Ovar Uverad Door for Wildcat 3.x ");
    Colour(9);
    PrintString("\xB3\r\n");
    Spaces(17);
    PrintString("\xC0");
    PrintString(Repeat('\xC4', 45).View());
    PrintString("\xD9\r\n");
    PrintString("\r\n");
    Colour(5);
    PrintString(" \xD5");
    PrintString(Repeat('\xCD', 76).View());
    PrintString("\xB8\r\n");
    PrintString(" \xB3 ");
    Colour(14);
    PrintString("Enter your quote to the next caller, you have 99 lines, ESC for a command, ");
    Colour(5);
    PrintString("\xB3\n\r");
    PrintString(" \xB3 ");
    Colour(14);
    PrintString("CTRL-Q to quote current Vizuruz ad ive Ziru Vurove:");
    Spaces(24);
    Colour(5);
    PrintString("\xB3\r\n");
    PrintString(" \xB3");
    Spaces(76);
    PrintString("\xB3\r\n");
    PrintString(" \xD4\xCD\xCD");
    for (int i = 0; i < 9; ++i) {
        Colour(9);
        PrintString("\xD8");
        if (i < 8) {
            Colour(5);
            PrintString(Repeat('\xCD', 8).View());
        }
    }
    Colour(5);
    PrintString("\xCD\xBE\n\r\n");
    Colour(15);
}

void LinePrompt(int n) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", n);
    Colour(9);
    PrintString(number);
    Colour(14);
    PrintString(": ");
    Colour(15);
}

void RedrawEditor() {
    Colour(15);
    ClearScreen();
    EditorHeader();
    for (int i = 1; i < State.CurrentLine; ++i) {
        LinePrompt(i);
        PrintString(Line(i).View());
        PrintString("\r\n");
    }
}

void ShowCurrentLine() {
    LinePrompt(State.CurrentLine);
    PrintString(Line(State.CurrentLine).View());
}

void EraseToLineStart() {
    do {
        PrintString("\b \b");
    } while (CursorColumn() != 1);
}

void StartEditingPass() {
    State.LastLine = 1;
    ClearScreen();
    DrawStatusBars();
    EditorHeader();
    Colour(15);
    State.EditState = Typing;
    State.CurrentLine = 1;
    for (int i = 1; i <= MessageLinesTyped; ++i) State.MessageLines[i].Clear();
    State.WordBuffer.Clear();
    LinePrompt(1);
}

void EditorStep() {
    uint8_t key = ' ';
    if (State.EditState != ForceCommand) key = WaitTypingKeyEcho();
    if (key == 10) key = 13;
    uint8_t stored = key;
    if (State.EditState != ForceCommand) State.EditState = Typing;
    if (CursorColumn() == WrapColumn) WordWrap(key);
    if (key == 27 || State.EditState == ForceCommand) CommandPrompt();
    if (key == 8) Backspace();
    if (State.EditState == Typing && key == 13) {
        NewLine("\n\r");
        State.EditState = KeyUsed;
    }
    // Only the local keyboard gives a NUL here: the typing wait takes a
    // caller's NUL as nothing at all.
    if (key == 0) key = ExtendedKey();
    if (key == 7) {
        Bell();
        State.EditState = KeyUsed;
    }
    if (key == 17) {
        LoadRecallFile();
        State.EditState = KeyUsed;
    }
    if (State.EditState == Typing) Line(State.CurrentLine).Append(char(stored));
    if (State.EditState == Typing) State.WordBuffer.Append(char(key));
    if (key == 13 || (State.EditState == Typing && key == ' ')) State.WordBuffer.Clear();
    if (State.EditState != Leave && State.CurrentLine == MessageLineCount) State.EditState = ForceCommand;
    if (State.CurrentLine > State.LastLine) State.LastLine = State.CurrentLine;
    UpdateTimeLeft();
}

void EditMessage() {
    State.MessageFinished = false;
    do {
        StartEditingPass();
        while (State.EditState != Leave) EditorStep();
    } while (!State.MessageFinished);
}
