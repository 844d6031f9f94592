// The editor's message (door/editorstate) and the redraws of the editor's
// screen (header, line prompts, the lines typed so far). The editing loop
// (door/editor), the commands and the chat work on the message through this
// unit.
#pragma once

#include "door/editorstate.h"

// The editor's message.
EditorState& Editor();
String255& MessageLine(int n);  // of the editor's message, n taken into 1..100
void EditorReset();

// What the other parts of the door do to the editor's state.
void KeyHandled();                     // the key did its work: nothing is stored
void LeaveEditor();                    // the editing pass ends (Redo, Save, Abort)
void FinishMessage(const char* mark);  // the mark behind the last line; the message is done

// The editor's screen.
void EditorHeader();
void LinePrompt(int n);
void RedrawEditor();  // header and every line before the current one
void ShowCurrentLine();
void EraseToLineStart();
