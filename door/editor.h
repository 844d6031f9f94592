// The message editor: a line editor without cursor movement. Keys are appended
// to the line being typed, Backspace takes from its end, Enter or the word wrap
// at screen column 78 opens the next line; ESC and line 100 lead to the
// commands. Lines hold what was typed, colour codes included.
#pragma once

#include <cstdint>

#include "support/bstring.h"

constexpr int MessageLineCount = 100;
constexpr int MessageLinesTyped = 99;
constexpr int WrapColumn = 78;
constexpr const char* SaveMark = "\xDB\xDBS\xDB\xDB";
constexpr const char* AbortMark = "\xDB\xDB" "A\xDB\xDB";

enum EditStateName : char { Typing = ' ', KeyUsed = 'N', ForceCommand = 'S', Leave = 'Y' };

struct EditorState {
    String255 MessageLines[MessageLineCount + 1];  // 1 to 100; [0] unused
    int16_t CurrentLine = 1;
    int16_t LastLine = 1;
    String255 WordBuffer;
    EditStateName EditState = Typing;
    bool MessageFinished = false;
};

EditorState& Editor();
String255& Line(int n);  // n is clamped to 1..100

void EditMessage();
void EditorHeader();
void LinePrompt(int n);
void RedrawEditor();
void ShowCurrentLine();
void EraseToLineStart();
void EditorStep();
void StartEditingPass();

// After the editor: the farewell of an aborted message, or the save sequence.
void EndOfMessage();

// Commands (ESC, line 100).
void CommandPrompt();
// Sysop chat (ALT-C).
void SysopChat();

void EditorReset();
