// The message being written, as a value: its 100 lines, the line being
// typed, the last line reached, and the marks that end a finished message.
// The editor keeps one (door/editlines); the writers of the message (the
// message file, the quote store) are handed it. Lines hold what was typed,
// colour codes included.
#pragma once

#include <cstdint>

#include "support/bstring.h"

constexpr int MessageLineCount = 100;
constexpr int MessageLinesTyped = 99;
constexpr int WrapColumn = 78;
constexpr const char* SaveMark = "\xDB\xDBS\xDB\xDB";
constexpr const char* AbortMark =
    "\xDB\xDB"
    "A\xDB\xDB";

enum EditStateName : char { Typing = ' ', KeyUsed = 'N', ForceCommand = 'S', Leave = 'Y' };

struct EditorState {
    String255 MessageLines[MessageLineCount + 1];  // 1 to 100; [0] unused
    int16_t CurrentLine = 1;
    int16_t LastLine = 1;
    String255 WordBuffer;
    EditStateName EditState = Typing;
    bool MessageFinished = false;
};

// Line n of a message, n taken into 1 to 100.
inline int MessageLineIndex(int n) {
    return n < 1 ? 1 : n > MessageLineCount ? MessageLineCount : n;
}
inline String255& MessageLine(EditorState& message, int n) {
    return message.MessageLines[MessageLineIndex(n)];
}
inline const String255& MessageLine(const EditorState& message, int n) {
    return message.MessageLines[MessageLineIndex(n)];
}
