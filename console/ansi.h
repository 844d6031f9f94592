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

#include <string_view>

enum AnsiStateName { AnsiText, AnsiEscape, AnsiSequence };

constexpr int AnsiParamSlots = 4;
constexpr int AnsiParamAbsent = -1;

// What one character gives: nothing, the character, ESC and the character, or a
// cursor position report. It is made for every character shown, so it is one
// 64-bit word, built arithmetically and returned in a register: the length in
// its low byte, the characters above (little-endian). A report's text lives in
// the interpreter and View reaches it.
struct AnsiResult {
    static constexpr uint8_t Report = 0xFF;
    uint64_t Bits = 0;

    static AnsiResult Of(uint8_t ch) { return AnsiResult{1u | uint64_t(ch) << 8}; }
    static AnsiResult Pair(uint8_t a, uint8_t b) {
        return AnsiResult{2u | uint64_t(a) << 8 | uint64_t(b) << 16};
    }
    uint8_t Length() const { return uint8_t(Bits); }
    uint8_t First() const { return uint8_t(Bits >> 8); }
    std::string_view View() const;
    int Size() const { return int(View().size()); }
    char At(int i) const { return View()[size_t(i)]; }
};
static_assert(sizeof(AnsiResult) == 8);

void AnsiReset();
void AnsiClearAll();  // every field zero, as at program start
AnsiStateName AnsiCurrentState();

namespace ansi_detail {
extern AnsiStateName Now;  // the parser's state: the one field that says it
AnsiResult Interpret(uint8_t ch);
}  // namespace ansi_detail

// Plain text in the Text state, by far the most common case, is answered here
// without a call.
inline AnsiResult AnsiInterpret(uint8_t ch) {
    if (ansi_detail::Now == AnsiText && ch != 27) return AnsiResult::Of(ch);
    return ansi_detail::Interpret(ch);
}

// Writes a result on the console, a single character without a loop.
void WriteAnsiResult(const AnsiResult& result);

// WriteAnsiResult(AnsiInterpret(ch)) for each byte of a run, with the text
// between sequences written to the screen a row piece at a time.
void AnsiWriteRun(const uint8_t* data, size_t size);
