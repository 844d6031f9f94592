// The local ANSI interpreter: renders on the screen model the ANSI sequences
// that the caller's terminal acts on. One character in, the text to write with
// WriteConsole out. States are Text, Escape and Sequence.
//
// Where it departs from a full ANSI terminal, on purpose (callers rely on it):
//  - a fixed repertoire: A B C D H f J K k m n s u; any other final letter ends
//    the sequence and does nothing, and a non-digit such as "?" is a final letter;
//  - a move whose target lies outside the window does nothing at all, rather
//    than stopping at the edge (D is the exception: it walks left to the edge);
//  - J clears the whole window and K the rest of the row, whatever the parameter;
//  - n with a parameter other than 6 moves the cursor left;
//  - ESC [ u before any ESC [ s does nothing (the saved position is 0, 0);
//  - bold lasts from sequence to sequence until a 0, and its +8 stays in the
//    foreground; blink needs a 5 and a colour in the same sequence;
//  - four parameter slots; later parameters are dropped, values above 32767
//    are held as 32767.
#pragma once

#include <cstdint>

#include "support/bstring.h"

enum AnsiStateName { AnsiText, AnsiEscape, AnsiSequence };

constexpr int AnsiParamSlots = 4;
constexpr int AnsiParamAbsent = -1;

using AnsiResult = BoundedString<16>;

void AnsiReset();
void AnsiClearAll();  // every field zero, as at program start
AnsiResult AnsiInterpret(uint8_t ch);
AnsiStateName AnsiCurrentState();
