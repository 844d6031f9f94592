#include "console/screen.h"

#include <cstring>

namespace {

struct RowOrder {
    uint8_t At[ScreenRows];
    constexpr RowOrder() : At() {
        for (int r = 0; r < ScreenRows; ++r) At[r] = uint8_t(r);
    }
};

struct ScreenState {
    ScreenCell Cells[ScreenCellCount];
    // Where each screen row's cells lie in Cells: a scroll of a window as wide
    // as the screen turns the rows round instead of moving every cell. Put
    // back in order whenever the cells are read as a whole.
    RowOrder Rows;
    bool RowsInOrder = true;
    int Left = 1, Top = 1, Right = ScreenColumns, Bottom = ScreenRows;
    int Column = 1, Row = 1;  // screen coordinates
    uint8_t Attribute = DefaultAttribute;
    bool Dirty = true;
    bool KeepCells = true;
    BeepHook Beep = nullptr;
};
ScreenState State;

ScreenCell& Cell(int column, int row) {
    return State.Cells[State.Rows.At[row - 1] * ScreenColumns + (column - 1)];
}

void PutRowsInOrder() {
    if (State.RowsInOrder) return;
    ScreenCell ordered[ScreenCellCount];
    for (int r = 0; r < ScreenRows; ++r) {
        std::memcpy(&ordered[r * ScreenColumns], &State.Cells[State.Rows.At[r] * ScreenColumns],
                    ScreenColumns * sizeof(ScreenCell));
        State.Rows.At[r] = uint8_t(r);
    }
    std::memcpy(State.Cells, ordered, sizeof ordered);
    State.RowsInOrder = true;
}

void BlankRow(int row, int from, int to) {
    if (!State.KeepCells) return;
    for (int c = from; c <= to; ++c) Cell(c, row) = ScreenCell{' ', State.Attribute};
}

void ScrollWindowUp() {
    if (!State.KeepCells) return;
    int width = State.Right - State.Left + 1;
    if (width == ScreenColumns) {
        uint8_t top = State.Rows.At[State.Top - 1];
        std::memmove(&State.Rows.At[State.Top - 1], &State.Rows.At[State.Top],
                     size_t(State.Bottom - State.Top));
        State.Rows.At[State.Bottom - 1] = top;
        State.RowsInOrder = false;
    } else {
        for (int row = State.Top; row < State.Bottom; ++row)
            std::memmove(&Cell(State.Left, row), &Cell(State.Left, row + 1),
                         size_t(width) * sizeof(ScreenCell));
    }
    BlankRow(State.Bottom, State.Left, State.Right);
}

void LineFeed() {
    if (State.Row < State.Bottom)
        ++State.Row;
    else
        ScrollWindowUp();
}

}  // namespace

void ScreenReset() {
    BeepHook beep = State.Beep;
    State = ScreenState{};
    State.Beep = beep;
    for (ScreenCell& cell : State.Cells) cell = ScreenCell{' ', DefaultAttribute};
}

void SetWindow(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > ScreenColumns || bottom > ScreenRows || left > right ||
        top > bottom)
        return;
    State.Left = left;
    State.Top = top;
    State.Right = right;
    State.Bottom = bottom;
    State.Column = left;
    State.Row = top;
    State.Dirty = true;
}

void MoveCursor(int column, int row) {
    int c = State.Left + column - 1, r = State.Top + row - 1;
    if (column < 1 || row < 1 || c > State.Right || r > State.Bottom) return;
    State.Column = c;
    State.Row = r;
    State.Dirty = true;
}

int CursorColumn() {
    return State.Column - State.Left + 1;
}
int CursorRow() {
    return State.Row - State.Top + 1;
}

void SetForeground(int colour) {
    State.Attribute = uint8_t((State.Attribute & 0x70) | (colour & 15) | (colour > 15 ? 0x80 : 0));
}

void SetBackground(int colour) {
    State.Attribute = uint8_t((State.Attribute & 0x8F) | ((colour & 7) << 4));
}

uint8_t TextAttribute() {
    return State.Attribute;
}

void ClearWindow() {
    for (int row = State.Top; row <= State.Bottom; ++row) BlankRow(row, State.Left, State.Right);
    State.Column = State.Left;
    State.Row = State.Top;
    State.Dirty = true;
}

void ClearToRowEnd() {
    BlankRow(State.Row, State.Column, State.Right);
    State.Dirty = true;
}

void WriteConsoleChar(uint8_t ch) {
    State.Dirty = true;
    switch (ch) {
        case 7:
            if (State.Beep) State.Beep();
            return;
        case 8:
            if (State.Column > State.Left) --State.Column;
            return;
        case 10: LineFeed(); return;
        case 13: State.Column = State.Left; return;
        default: break;
    }
    // Writing the window's last column wraps at once, as the PC screen did.
    if (State.KeepCells) Cell(State.Column, State.Row) = ScreenCell{ch, State.Attribute};
    if (State.Column < State.Right) {
        ++State.Column;
    } else {
        State.Column = State.Left;
        LineFeed();
    }
}

void WriteConsoleRun(const uint8_t* text, size_t size) {
    if (size == 0) return;
    State.Dirty = true;
    while (size > 0) {
        // A row piece at a time: the cells up to the window's right edge,
        // then the wrap that writing the last column makes at once.
        size_t room = size_t(State.Right - State.Column + 1);
        size_t n = size < room ? size : room;
        if (State.KeepCells) {
            ScreenCell* cell = &Cell(State.Column, State.Row);
            for (size_t i = 0; i < n; ++i) cell[i] = ScreenCell{text[i], State.Attribute};
        }
        text += n;
        size -= n;
        if (n < room) {
            State.Column += int(n);
        } else {
            State.Column = State.Left;
            LineFeed();
        }
    }
}

void WriteConsole(std::string_view text) {
    for (char c : text) WriteConsoleChar(static_cast<uint8_t>(c));
}

void ShowScreenImage(const uint8_t* image) {
    if (!State.KeepCells) return;
    PutRowsInOrder();
    for (int i = 0; i < ScreenCellCount; ++i)
        State.Cells[i] = ScreenCell{image[2 * i], image[2 * i + 1]};
    State.Dirty = true;
}

const ScreenCell* ScreenCells() {
    PutRowsInOrder();
    return State.Cells;
}
ScreenCell ScreenCellAt(int column, int row) {
    return Cell(column, row);
}
int WindowLeft() {
    return State.Left;
}
int WindowTop() {
    return State.Top;
}
int WindowRight() {
    return State.Right;
}
int WindowBottom() {
    return State.Bottom;
}
int CursorScreenColumn() {
    return State.Column;
}
int CursorScreenRow() {
    return State.Row;
}
bool ScreenDirty() {
    return State.Dirty;
}
void ScreenClearDirty() {
    State.Dirty = false;
}
void KeepScreenCells(bool keep) {
    State.KeepCells = keep;
}
void SetBeepHook(BeepHook hook) {
    State.Beep = hook;
}
