#include "console/ansi.h"

#include <cstdio>

#include "console/screen.h"

namespace {

constexpr int MaxReport = 16;

struct AnsiData {
    bool EscSeen = false;
    bool InSequence = false;
    // The parameter being read: its digits as a value (held at 32767) and how
    // many there were; digits beyond the 255th are dropped.
    int32_t ParamValue = 0;
    int ParamDigits = 0;
    int16_t Params[AnsiParamSlots] = {};
    int ParamIndex = 0;
    int Foreground = 0, Background = 0;
    bool Bold = false, Blink = false, ColourSeen = false;
    int SavedColumn = 0, SavedRow = 0;
    char ReportText[MaxReport] = {};
    int ReportLength = 0;
};
AnsiData State;

constexpr int PcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void ClearParams() {
    State.ParamIndex = 1;
    for (int16_t& p : State.Params) p = AnsiParamAbsent;
}

constexpr int MaxParamDigits = 255;

void AddDigit(uint8_t ch) {
    if (State.ParamDigits == MaxParamDigits) return;
    ++State.ParamDigits;
    State.ParamValue = State.ParamValue * 10 + (ch - '0');
    if (State.ParamValue > 32767) State.ParamValue = 32767;
}

void FinishParam() {
    if (State.ParamDigits == 0) return;
    if (State.ParamIndex >= 1 && State.ParamIndex <= AnsiParamSlots)
        State.Params[State.ParamIndex - 1] = int16_t(State.ParamValue);
    ++State.ParamIndex;
    State.ParamDigits = 0;
    State.ParamValue = 0;
}

int ParamOr1(int slot) {
    int v = State.Params[slot];
    return v == AnsiParamAbsent ? 1 : v;
}

void SetColours() {
    State.ColourSeen = false;
    for (int16_t v : State.Params) {
        if (v == AnsiParamAbsent) continue;
        if (v == 0) {
            State.Bold = false;
            State.Blink = false;
            State.Foreground = 7;
            State.Background = 0;
        } else if (v == 1) {
            State.Bold = true;
        } else if (v == 5) {
            State.Blink = true;
        } else if (v >= 30 && v <= 39) {
            State.ColourSeen = true;
            if (v <= 37) State.Foreground = PcColourOfAnsi[v - 30];
        } else if (v >= 40 && v <= 47) {
            State.Background = PcColourOfAnsi[v - 40];
        }
    }
    if (State.Bold && State.Foreground <= 7) State.Foreground += 8;
    if (State.Blink && State.ColourSeen) State.Foreground += 16;
    SetForeground(State.Foreground & 0xFF);
    SetBackground(State.Background & 0xFF);
}

AnsiResult FinalLetter(uint8_t letter) {
    AnsiResult result{};
    int column = CursorColumn(), row = CursorRow();
    switch (letter) {
        case 'A': MoveCursor(column, row - ParamOr1(0)); break;
        case 'B': MoveCursor(column, row + ParamOr1(0)); break;
        case 'C': MoveCursor(column + ParamOr1(0), row); break;
        case 'D': {
            int n = ParamOr1(0);
            if (n == 0) n = column - 1;  // to the left edge
            for (int i = 0; i < n && CursorColumn() > 1; ++i) WriteConsoleChar(8);
            break;
        }
        case 'H':
        case 'f': MoveCursor(ParamOr1(1), ParamOr1(0)); break;
        case 'J': ClearWindow(); break;
        case 'K':
        case 'k': ClearToRowEnd(); break;
        case 'm': SetColours(); break;
        case 'n':
            if (ParamOr1(0) == 6) {
                State.ReportLength = std::snprintf(State.ReportText, MaxReport, "\x1b[%d;%dR", row, column);
                result.Bits = AnsiResult::Report;
            } else {
                MoveCursor(column - ParamOr1(0), row);
            }
            break;
        case 's':
            State.SavedColumn = column;
            State.SavedRow = row;
            break;
        case 'u': MoveCursor(State.SavedColumn, State.SavedRow); break;
        default: break;
    }
    return result;
}

}  // namespace

void AnsiClearAll() {
    State = AnsiData{};
    ansi_detail::InText = true;
}

void AnsiReset() {
    State.InSequence = false;
    ansi_detail::InText = !State.EscSeen;
    ClearParams();
    State.ParamDigits = 0;
    State.ParamValue = 0;
    State.Foreground = 7;
    State.Background = 0;
    State.Blink = false;
}

AnsiStateName AnsiCurrentState() {
    if (State.InSequence) return AnsiSequence;
    return State.EscSeen ? AnsiEscape : AnsiText;
}

namespace ansi_detail {
bool InText = true;
}

static AnsiResult Step(uint8_t ch);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the characters follow the length byte in memory");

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

AnsiResult ansi_detail::Interpret(uint8_t ch) {
    if (State.InSequence && ch >= '0' && ch <= '9') {  // most of a colour sequence
        AddDigit(ch);
        return AnsiResult{};
    }
    AnsiResult result = Step(ch);
    InText = !State.EscSeen && !State.InSequence;
    return result;
}

static AnsiResult Step(uint8_t ch) {
    State.Blink = false;
    AnsiResult result{};
    switch (AnsiCurrentState()) {
        case AnsiText:
            if (ch == 27) {
                State.EscSeen = true;
                return result;
            }
            return AnsiResult::Of(ch);
        case AnsiEscape:
            if (ch == '[') {
                State.EscSeen = false;
                State.InSequence = true;
                State.ParamDigits = 0;
                State.ParamValue = 0;
                return result;
            }
            State.EscSeen = ch == 27;
            return AnsiResult::Pair(27, ch);
        case AnsiSequence:
            if (ch >= '0' && ch <= '9') {
                AddDigit(ch);
                return result;
            }
            FinishParam();
            if (ch == ';') return result;
            State.InSequence = false;
            if (ch == 27) {
                State.EscSeen = true;
                ClearParams();
                return result;
            }
            result = FinalLetter(ch);
            ClearParams();
            return result;
    }
    return result;
}
