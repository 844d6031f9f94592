// The published ANSI forms shown on two different terminals: the utf8 form
// read by libvterm, a real terminal emulator, and the ansi form read by the
// door's own interpreter (the sysop's screen model), cell by cell the same.
#include <gtest/gtest.h>

#include <string>

#include "console/ansi.h"
#include "console/screen.h"
#include "platform/cp437.h"
#include "support/render.h"
#include "testing/e2e.h"
#include "testing/fakes.h"
#include "testing/messagefiles.h"

namespace {

TEST(RenderScreens, TheUtf8FormOnATerminalIsTheAnsiFormOnThePcScreen) {
    InstallFakes();
    std::string file = EveryColourMessageFile();
    std::string ansi = RenderMessage(file, MessageFormat::Ansi);
    std::string utf8 = RenderMessage(file, MessageFormat::Utf8);
    ScreenReset();
    AnsiReset();
    AnsiWriteRun(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size());
    VtScreen terminal;
    terminal.Feed(utf8);
    int differing = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            ScreenCell pc = ScreenCellAt(column, row);
            char32_t want = pc.Char == 0 ? U' ' : Cp437ToUnicode[pc.Char];
            int fg = terminal.Foreground(column, row), bg = terminal.Background(column, row);
            if (fg < 0) fg = 7;
            if (fg < 8 && terminal.Bold(column, row)) fg += 8;
            if (bg < 0) bg = 0;
            bool same = terminal.CharAt(column, row) == want && fg == (pc.Attr & 15) && bg == ((pc.Attr >> 4) & 7);
            if (!same && ++differing <= 5)
                ADD_FAILURE() << "row " << row << " column " << column << ": the terminal shows U+" << std::hex
                              << uint32_t(terminal.CharAt(column, row)) << " in " << std::dec << fg << " on " << bg
                              << ", the PC screen " << int(pc.Char) << " in attribute " << int(pc.Attr);
        }
    }
    EXPECT_EQ(differing, 0);
    // And the screen holds the message, not nothing.
    EXPECT_EQ(ScreenCellAt(4, 2).Char, 'l');
    EXPECT_EQ(ScreenCellAt(4, 2).Attr, 0x0B);
    EXPECT_EQ(ScreenCellAt(1, 3).Char, 0xC9);
    EXPECT_EQ(ScreenCellAt(1, 3).Attr, 0x0E);
}

}  // namespace
