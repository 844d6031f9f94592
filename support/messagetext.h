// The message file as it may reach the next caller. The file's first line is
// the door's own "@CLS@" and its last line the door's own "@PAUSE@"; those two
// act (a clear screen, a pause), and nothing a caller typed may: a caller's
// "@CLS@" or "@PAUSE@" is written nowhere, and when a file is shown, every
// other "@CLS@" and "@PAUSE@" and every control character but CR and LF (a
// file edited by hand may hold NUL, BEL, FF, SO or ESC) is dropped.
#pragma once

#include <string>
#include <string_view>

#include "support/bstring.h"

// A caller's line as the message file holds it: without the board's clear
// and pause macros, in any case, however they were put together.
String255 WithoutBoardMacros(std::string_view line);

struct ShownMessage {
    bool Clear = false;  // the file opens with the door's clear screen
    std::string Body;    // what is shown between the clear and the pause
    bool Pause = false;  // the file's last line is the door's pause
    std::string After;   // what follows the pause: its line end
};

ShownMessage PrepareShownMessage(std::string_view file);

// The first line the writer typed: of the lines between the file's two
// rules, the first that holds something and is no part of a quote CTRL-Q
// brought in, without its colour codes or controls (code page 437).
std::string FirstTypedLine(std::string_view file);
