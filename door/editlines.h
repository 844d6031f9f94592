// The message being written: its 100 lines, the marks that end it, the
// editor's state, and the redraws of the editor's screen (header, line
// prompts, the lines typed so far). The editing loop (door/editor), the
// commands, the chat and the quote store all work on the message through
// this unit. Lines hold what was typed, colour codes included.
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
void EditorReset();

// What the other parts of the door do to the editor's state.
void KeyHandled();                     // the key did its work: nothing is stored
void LeaveEditor();                    // the editing pass ends (Redo, Save, Abort)
void FinishMessage(const char* mark);  // the mark behind the last line; the message is done
void ResumeAt(int line);               // typing goes on at this line

// The editor's screen.
void EditorHeader();
void LinePrompt(int n);
void RedrawEditor();  // header and every line before the current one
void ShowCurrentLine();
void EraseToLineStart();
