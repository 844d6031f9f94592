// The sysop's screen on the terminals that sysops use: the same cells in the
// same colours under every TERM, read through libvterm.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testing/e2e.h"

namespace {

// Row 2: bright white on each background 0 to 7; row 3: each foreground 0 to
// 15 on black, as "%" escapes (two digits of foreground, one of background).
std::string ColourTable() {
    std::string logon = "%CLS%070\r\n";
    for (int bg = 0; bg < 8; ++bg) logon += "%15" + std::to_string(bg) + "B";
    logon += "%070\r\n";
    for (int fg = 0; fg < 16; ++fg) logon += "%" + std::string(fg < 10 ? "0" : "") + std::to_string(fg) + "0F";
    logon += "%070\r\n";
    return logon;
}

TEST(SysopScreenE2E, TheSameColoursOnEveryTerminal) {
    struct Case {
        const char* Term;
        bool Colour;
    } cases[] = {{"xterm-256color", true}, {"xterm", true},  {"screen", true},
                 {"screen-256color", true}, {"linux", true}, {"vt100", false}};
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 60));
        dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
        dir.Write("MLOGON.ASC", ColourTable());
        RunOptions options;
        options.Env = {std::string("TERM=") + c.Term};
        DoorRun run(dir.Path(), options);
        VtScreen& s = run.SysopScreen;
        ASSERT_TRUE(run.WaitFor([&] { return s.Contains("Press a key") && s.Contains("TL = 60"); }))
            << c.Term << "\n" << s.Text();
        ASSERT_EQ(s.Row(3), "BBBBBBBB") << c.Term;
        if (!c.Colour) {
            // Monochrome: the bars and the backgrounds in reverse video,
            // bright text in bold.
            for (int col : {1, 40, 80}) {
                EXPECT_TRUE(s.Reverse(col, 1)) << c.Term << ", top bar, column " << col;
                EXPECT_TRUE(s.Reverse(col, 25)) << c.Term << ", bottom bar, column " << col;
            }
            EXPECT_FALSE(s.Reverse(1, 3)) << c.Term << ": on black";
            for (int bg = 1; bg < 8; ++bg) EXPECT_TRUE(s.Reverse(1 + bg, 3)) << c.Term << ", background " << bg;
            EXPECT_TRUE(s.Bold(16, 4)) << c.Term << ": bright white";
            EXPECT_FALSE(s.Bold(8, 4)) << c.Term << ": light grey";
            continue;
        }
        for (int col : {1, 40, 80}) {
            EXPECT_EQ(s.BrightForeground(col, 1), 8) << c.Term << ", top bar, column " << col;
            EXPECT_EQ(s.Background(col, 1), 7) << c.Term << ", top bar, column " << col;
            EXPECT_EQ(s.BrightForeground(col, 25), 8) << c.Term << ", bottom bar, column " << col;
            EXPECT_EQ(s.Background(col, 25), 7) << c.Term << ", bottom bar, column " << col;
        }
        for (int bg = 0; bg < 8; ++bg) {
            EXPECT_EQ(s.Background(1 + bg, 3), bg) << c.Term << ", background " << bg;
            EXPECT_EQ(s.BrightForeground(1 + bg, 3), 15) << c.Term << ", background " << bg;
        }
        for (int fg = 1; fg < 16; ++fg) {
            EXPECT_EQ(s.BrightForeground(1 + fg, 4), fg) << c.Term << ", foreground " << fg;
            EXPECT_EQ(s.Background(1 + fg, 4), 0) << c.Term << ", foreground " << fg;
        }
    }
}

}  // namespace
