// Messages for the tests of the message's writers and of CTRL-Q: one whose
// save mark stands on a given line, and the quote line that the quote store
// makes of a text written by Sam Sysop.
#pragma once

#include <string>

#include "door/editorstate.h"

// Each line "line i" and three spaces, the save mark on line k.
inline EditorState MessageMarkedAt(int k) {
    EditorState message;
    for (int i = 1; i <= MessageLineCount; ++i)
        MessageLine(message, i) = "line " + std::to_string(i) + "   ";
    MessageLine(message, k) = SaveMark;
    message.CurrentLine = int16_t(k);
    return message;
}

inline std::string SamSysopQuoteOf(const std::string& text) {
    std::string padded = text;
    padded.resize(70, ' ');
    return "@03@SS@09@>@07@ " + padded;
}
