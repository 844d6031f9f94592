#include "console/ansi.h"

#include <cstdio>
#include <cstring>

#include "console/screen.h"

namespace {

constexpr int MaxReport = 16;

constexpr int MaxParamDigits = 255;

// The parameters of a sequence as read so far: the one being read as the
// value of its digits (held at 32767) and how many there were (digits beyond
// the 255th are dropped), and the slots filled before it.
struct ParamReader {
    int32_t Value = 0;
    int Digits = 0;
    int16_t Slots[AnsiParamSlots] = {};
    int Index = 0;  // 1-based slot of the one being read

    void Clear() {
        Index = 1;
        for (int16_t& p : Slots) p = AnsiParamAbsent;
    }
    void Start() {
        Digits = 0;
        Value = 0;
    }
    void Digit(uint8_t ch) {
        if (Digits == MaxParamDigits) return;
        ++Digits;
        Value = Value * 10 + (ch - '0');
        if (Value > 32767) Value = 32767;
    }
    void Finish() {
        if (Digits == 0) return;
        if (Index >= 1 && Index <= AnsiParamSlots) Slots[Index - 1] = int16_t(Value);
        ++Index;
        Start();
    }
};

struct AnsiData {
    ParamReader Params;
    int Foreground = 0, Background = 0;
    bool Bold = false, Blink = false, ColourSeen = false;
    int SavedColumn = 0, SavedRow = 0;
    char ReportText[MaxReport] = {};
    int ReportLength = 0;
};
AnsiData State;

constexpr int PcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ClearParams() {
    State.Params.Clear();
}

int ParamOr1(const ParamReader& params, int slot) {
    int v = params.Slots[slot];
    return v == AnsiParamAbsent ? 1 : v;
}

void SetColours(const ParamReader& params) {
    // Worked on in locals: most sequences of ANSI art come here.
    int foreground = State.Foreground, background = State.Background;
    bool bold = State.Bold, blink = State.Blink, colourSeen = false;
    for (int16_t v : params.Slots) {
        if (v == AnsiParamAbsent) continue;
        if (v == 0) {
            bold = false;
            blink = false;
            foreground = 7;
            background = 0;
        } else if (v == 1) {
            bold = true;
        } else if (v == 5) {
            blink = true;
        } else if (v >= 30 && v <= 39) {
            colourSeen = true;
            if (v <= 37) foreground = PcColourOfAnsi[v - 30];
        } else if (v >= 40 && v <= 47) {
            background = PcColourOfAnsi[v - 40];
        }
    }
    if (bold && foreground <= 7) foreground += 8;
    if (blink && colourSeen) foreground += 16;
    State.Foreground = foreground;
    State.Background = background;
    State.Bold = bold;
    State.Blink = blink;
    State.ColourSeen = colourSeen;
    SetForeground(foreground & 0xFF);
    SetBackground(background & 0xFF);
}

// The sequence's final letter, with the parameters read before it.
AnsiResult FinalLetter(uint8_t letter, const ParamReader& params) {
    AnsiResult result{};
    if (letter == 'm') {  // SGR, the colours: most sequences of all, before the cursor is asked for
        SetColours(params);
        return result;
    }
    int column = CursorColumn(), row = CursorRow();
    switch (letter) {
        case 'A': MoveCursor(column, row - ParamOr1(params, 0)); break;  // CUU, cursor up
        case 'B': MoveCursor(column, row + ParamOr1(params, 0)); break;  // CUD, cursor down
        case 'C': MoveCursor(column + ParamOr1(params, 0), row); break;  // CUF, cursor forward
        case 'D': {  // CUB, cursor back: walks to the left edge
            int n = ParamOr1(params, 0);
            if (n == 0) n = column - 1;  // to the left edge
            for (int i = 0; i < n && CursorColumn() > 1; ++i) WriteConsoleChar(8);
            break;
        }
        case 'H':  // CUP, cursor position
        case 'f':  // HVP, the same
            MoveCursor(ParamOr1(params, 1), ParamOr1(params, 0));
            break;
        case 'J':
            ClearWindow();
            break;  // ED, erase display: the whole window, whatever the parameter
        case 'K':   // EL, erase line: to the row's end, whatever the parameter
        case 'k': ClearToRowEnd(); break;
        case 'n':  // DSR 6, the cursor position report; any other parameter moves left
            if (ParamOr1(params, 0) == 6) {
                State.ReportLength =
                    std::snprintf(State.ReportText, MaxReport, "\x1b[%d;%dR", row, column);
                result.Bits = AnsiResult::Report;
            } else {
                MoveCursor(column - ParamOr1(params, 0), row);
            }
            break;
        case 's':  // SCOSC, save the cursor
            State.SavedColumn = column;
            State.SavedRow = row;
            break;
        case 'u':
            MoveCursor(State.SavedColumn, State.SavedRow);
            break;  // SCORC, restore the cursor
        default: break;
    }
    return result;
}

}  // namespace

void AnsiClearAll() {
    State = AnsiData{};
    ansi_detail::Now = AnsiText;
}

void AnsiReset() {
    // Out of a sequence; an ESC just seen stays seen.
    if (ansi_detail::Now == AnsiSequence) ansi_detail::Now = AnsiText;
    ClearParams();
    State.Params.Start();
    State.Foreground = 7;
    State.Background = 0;
    State.Blink = false;
}

AnsiStateName AnsiCurrentState() {
    return ansi_detail::Now;
}

namespace ansi_detail {
AnsiStateName Now = AnsiText;
}

static AnsiResult Step(uint8_t ch);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the characters follow the length byte in memory");

std::string_view AnsiResult::View() const {
    if (Length() == Report) return std::string_view(State.ReportText, size_t(State.ReportLength));
    return std::string_view(reinterpret_cast<const char*>(&Bits) + 1, Length());
}

void WriteAnsiResult(const AnsiResult& result) {
    if (result.Length() == 1)
        WriteConsoleChar(result.First());
    else if (result.Length() != 0)
        WriteConsole(result.View());
}

namespace {

// The length of the run at data of bytes 32 and above: text that the Text
// state passes through and the screen shows as glyphs. Between the
// sequences of ANSI art most runs are a character or two, so the first bytes
// are looked at one by one; a longer run goes sixteen bytes at a time, as one
// vector compare.
size_t GlyphRun(const uint8_t* data, size_t size) {
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    size_t n = 0;
    for (; n < 4; ++n)
        if (n == size || data[n] < 32) return n;
    for (; n + 16 <= size; n += 16) {
        Bytes16 v;
        std::memcpy(&v, data + n, 16);
        Bytes16 low = v < 32;
        uint64_t halves[2];
        std::memcpy(halves, &low, 16);
        if (halves[0] | halves[1]) break;
    }
    while (n < size && data[n] >= 32) ++n;
    return n;
}

bool IsDigit(uint8_t ch) {
    return ch >= '0' && ch <= '9';
}

// A whole sequence "ESC [ digits and semicolons final" at data, read in the
// Text state: the same steps as one character at a time, taken in one loop.
// Returns its length, or 0 when it is not whole in the run (or is ended by
// an ESC), to be read one character at a time.
size_t WholeSequence(const uint8_t* data, size_t size) {
    // Outside a sequence the parameters are clear (every sequence ends by
    // clearing them), but at program start, when they are all zero: that one
    // sequence goes a character at a time. Read here in a reader of its own,
    // they are clear again when the sequence is done.
    if (size < 3 || data[1] != '[' || State.Params.Index != 1) return 0;
    ParamReader params;
    params.Clear();
    size_t end = 2;
    for (; end < size; ++end) {
        uint8_t ch = data[end];
        if (IsDigit(ch)) {
            params.Digit(ch);
            continue;
        }
        params.Finish();
        if (ch != ';') break;
    }
    if (end == size || data[end] == 27) return 0;
    State.Blink = false;
    AnsiResult result = FinalLetter(data[end], params);
    WriteAnsiResult(result);
    return end + 1;
}

}  // namespace

void AnsiWriteRun(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size) {
        if (ansi_detail::Now == AnsiText) {
            size_t n = GlyphRun(data + i, size - i);
            if (n > 0) {
                WriteConsoleRun(data + i, n);
                i += n;
                continue;
            }
            if (data[i] != 27) {  // a control character, or a glyph below 32
                WriteConsoleChar(data[i++]);
                continue;
            }
            if (size_t n = WholeSequence(data + i, size - i)) {
                i += n;
                continue;
            }
        }
        WriteAnsiResult(ansi_detail::Interpret(data[i++]));
    }
}

AnsiResult ansi_detail::Interpret(uint8_t ch) {
    if (Now == AnsiSequence && ch >= '0' && ch <= '9') {  // most of a colour sequence
        State.Params.Digit(ch);
        return AnsiResult{};
    }
    return Step(ch);
}

// One character in the state ansi_detail::Now, which it moves on.
static AnsiResult Step(uint8_t ch) {
    using ansi_detail::Now;
    State.Blink = false;
    switch (Now) {
        case AnsiText:
            if (ch != 27) return AnsiResult::Of(ch);
            Now = AnsiEscape;
            return AnsiResult{};
        case AnsiEscape:
            if (ch == '[') {
                Now = AnsiSequence;
                State.Params.Start();
                return AnsiResult{};
            }
            Now = ch == 27 ? AnsiEscape : AnsiText;
            return AnsiResult::Pair(27, ch);
        case AnsiSequence:
            if (ch >= '0' && ch <= '9') {
                State.Params.Digit(ch);
                return AnsiResult{};
            }
            State.Params.Finish();
            if (ch == ';') return AnsiResult{};
            if (ch == 27) {
                Now = AnsiEscape;
                ClearParams();
                return AnsiResult{};
            }
            Now = AnsiText;
            AnsiResult result = FinalLetter(ch, State.Params);
            ClearParams();
            return result;
    }
    return AnsiResult{};
}
