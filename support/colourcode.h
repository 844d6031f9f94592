// The colour codes of the door's texts as a reader, one character at a time:
// "@XY@" (X the background digit, Y the foreground hex digit, capitals only)
// is a colour change; a code that breaks off is shown as the characters it
// took. The reader keeps its state between characters, so a code may be
// split over several writes. Both the dual output (kit/output) and the
// published forms of the message (support/render) read codes through it, so
// that a text has one meaning everywhere.
#pragma once

#include <cstdint>

#include "support/bstring.h"

struct ColourCodeReader {
    bool InCode = false;
    BoundedString<2> Digits;
    // The digits of the last complete code: they stand in for digits that a
    // code closed too early leaves out.
    char LastDigits[2] = {'0', '7'};
    // What the last Colour or Broken step gave.
    int Foreground = 0, Background = 0;
    BoundedString<4> Broken;
};

enum class CodeStep : uint8_t {
    Text,    // the character is text
    Held,    // the character belongs to a code that is not complete yet
    Colour,  // a code is complete: the reader's Foreground, Background
    Broken,  // a code broke off: the reader's Broken, this character last, is text
};

// Text outside a code, by far the most common case, is answered here without
// a call: the dual output reads every character of the door through it.
CodeStep ReadColourCodeInCode(ColourCodeReader* reader, uint8_t ch);
inline CodeStep ReadColourCode(ColourCodeReader* reader, uint8_t ch) {
    if (!reader->InCode && ch != '@') return CodeStep::Text;
    return ReadColourCodeInCode(reader, ch);
}

// The ANSI sequence for a pair of colours (ESC, "[0;...", "m"): foreground 0
// to 31 (16 and above blinking), background 0 to 7. For a background digit
// of 8 or 9 the sequence ends in ";": the door's own screen keeps the
// foreground, but a caller's terminal reads the empty last parameter as a
// reset and shows its own colours (ColourSequenceResets).
void ColourSequence(int foreground, int background, char* out, int size);
inline bool ColourSequenceResets(int background) {
    return background > 7;
}
