#include "door/editor.h"

#include <cstdio>

#include "console/console.h"
#include "door/chat.h"
#include "door/commands.h"
#include "door/messagefile.h"
#include "door/recall.h"
#include "door/statusbar.h"
#include "kit/keys.h"
#include "kit/output.h"
#include "kit/settings.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/keymap.h"
#include "support/colourstr.h"

namespace {

// The editing loop works on the message of door/editlines.
EditorState& State = Editor();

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
    String255& line = MessageLine(State.CurrentLine);
    line.Truncate(line.Size() - State.WordBuffer.Size());
    for (int i = VisibleLength(State.WordBuffer.View()) + 1; i > 0; --i) PrintString("\b \b");
    NewLine("\r\n");
    if (!State.WordBuffer.Empty()) {
        MessageLine(State.CurrentLine) = State.WordBuffer;
        PrintString(State.WordBuffer.View());
    }
    SendKey(key);
    State.WordBuffer.Clear();
}

void Backspace() {
    State.EditState = KeyUsed;
    String255& line = MessageLine(State.CurrentLine);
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
    static const int tones[][2] = {{100, 100}, {200, 100}, {500, 100},
                                   {700, 100}, {900, 100}, {1000, 200}};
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

// The control characters that are editor keys: Bell, Backspace, Enter (CR or
// LF), CTRL-Q and ESC. Every other one (a form feed, SO, ENQ, SUB...) would act
// on the next caller's terminal when the BBS shows the message: never stored.
constexpr uint32_t Bit(int key) {
    return 1u << key;
}
constexpr uint32_t EditorControlKeys = Bit(7) | Bit(8) | Bit(10) | Bit(13) | Bit(17) | Bit(27);
// CTRL-Q is not echoed: its byte is XON to a terminal and a glyph on a BBS
// terminal, and with no quote to bring in nothing would cover it.
constexpr uint32_t SilentEditorKeys = Bit(17);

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

void LoadRecallFile() {
    CompletePendingSave(false);  // another node's save may have been killed since the start
    RecallRecord record;
    if (!ReadRecallFile(&record)) return;
    ApplyRecallRecord(record, &State);
    RedrawEditor();
    ShowCurrentLine();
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
    if (State.EditState != ForceCommand)
        key = WaitTypingKeyEcho(EditorControlKeys, SilentEditorKeys);
    if (key == 10) key = 13;
    uint8_t stored = key;
    if (State.EditState != ForceCommand) State.EditState = Typing;
    // Only a key that was echoed as text can have reached the margin: ESC,
    // Backspace and the other keys that show nothing never wrap. A broken
    // colour code ("@h") is shown two or three letters at once and may pass
    // the margin column without stopping on it.
    bool shown = key >= 32 && State.EditState != ForceCommand;
    if (shown && CursorColumn() >= WrapColumn) WordWrap(key);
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
    if (State.EditState == Typing) MessageLine(State.CurrentLine).Append(char(stored));
    if (State.EditState == Typing) State.WordBuffer.Append(char(key));
    if (key == 13 || (State.EditState == Typing && key == ' ')) State.WordBuffer.Clear();
    if (State.EditState != Leave && State.CurrentLine == MessageLineCount)
        State.EditState = ForceCommand;
    if (State.CurrentLine > State.LastLine) State.LastLine = State.CurrentLine;
    UpdateTimeLeft();
}

void EditMessage() {
    SetPuntKey(ScanAltP, ExitPunted);
    State.MessageFinished = false;
    do {
        StartEditingPass();
        while (State.EditState != Leave) EditorStep();
    } while (!State.MessageFinished);
    SetPuntKey(0, 0);
}
