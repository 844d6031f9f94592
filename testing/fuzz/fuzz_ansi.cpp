// The local ANSI interpreter over the screen model: whatever comes, the cursor
// stays inside the window and every cell written lies inside the screen.
#include <cstddef>
#include <cstdint>

#include "console/ansi.h"
#include "console/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    ScreenReset();
    AnsiClearAll();
    AnsiReset();
    int left = 1 + data[0] % 80, top = 1 + data[1] % 25;
    int right = left + data[2] % (81 - left), bottom = top + data[3] % (26 - top);
    SetWindow(left, top, right, bottom);
    for (size_t i = 4; i < size; ++i) {
        WriteAnsiResult(AnsiInterpret(data[i]));
        int c = CursorScreenColumn(), r = CursorScreenRow();
        if (c < WindowLeft() || c > WindowRight() || r < WindowTop() || r > WindowBottom()) __builtin_trap();
    }
    return 0;
}
