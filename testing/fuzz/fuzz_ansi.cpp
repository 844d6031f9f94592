// The local ANSI interpreter over the screen model: whatever comes, the cursor
// stays inside the window and every cell written lies inside the screen; and
// the same bytes written as runs (cut where the input says) leave the screen
// and the interpreter exactly as one character at a time does.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/ansi.h"
#include "console/screen.h"

namespace {

struct Snapshot {
    ScreenCell Cells[ScreenCellCount];
    int Column, Row;
    uint8_t Attribute;
    AnsiStateName State;
};

void Take(Snapshot* s) {
    std::memcpy(s->Cells, ScreenCells(), sizeof s->Cells);
    s->Column = CursorScreenColumn();
    s->Row = CursorScreenRow();
    s->Attribute = TextAttribute();
    s->State = AnsiCurrentState();
}

void Start(const uint8_t* data) {
    ScreenReset();
    AnsiClearAll();
    AnsiReset();
    int left = 1 + data[0] % 80, top = 1 + data[1] % 25;
    int right = left + data[2] % (81 - left), bottom = top + data[3] % (26 - top);
    SetWindow(left, top, right, bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    Start(data);
    for (size_t i = 5; i < size; ++i) {
        WriteAnsiResult(AnsiInterpret(data[i]));
        int c = CursorScreenColumn(), r = CursorScreenRow();
        if (c < WindowLeft() || c > WindowRight() || r < WindowTop() || r > WindowBottom())
            __builtin_trap();
    }
    static Snapshot byCharacter, byRuns;
    Take(&byCharacter);

    Start(data);
    size_t run = 1 + data[4];
    for (size_t i = 5; i < size; i += run) AnsiWriteRun(data + i, i + run <= size ? run : size - i);
    Take(&byRuns);
    if (std::memcmp(byCharacter.Cells, byRuns.Cells, sizeof byRuns.Cells) != 0 ||
        byCharacter.Column != byRuns.Column || byCharacter.Row != byRuns.Row ||
        byCharacter.Attribute != byRuns.Attribute || byCharacter.State != byRuns.State)
        __builtin_trap();
    return 0;
}
