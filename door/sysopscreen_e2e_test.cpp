// The sysop's screen on the terminals that sysops use: the same cells in the
// same colours under every TERM, read through libvterm.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "testing/e2e.h"

namespace {

// Row 2: bright white on each background 0 to 7; row 3: each foreground 0 to
// 15 on black, as "%" escapes (two digits of foreground, one of background).
std::string ColourTable() {
    std::string logon = "%CLS%070\r\n";
    for (int bg = 0; bg < 8; ++bg) logon += "%15" + std::to_string(bg) + "B";
    logon += "%070\r\n";
    for (int fg = 0; fg < 16; ++fg)
        logon += "%" + std::string(fg < 10 ? "0" : "") + std::to_string(fg) + "0F";
    logon += "%070\r\n";
    return logon;
}

TEST(SysopScreenE2E, TheSameColoursOnEveryTerminal) {
    struct Case {
        const char* Term;
        bool Colour;
    } cases[] = {{"xterm-256color", true},  {"xterm", true}, {"screen", true},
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
            << c.Term << "\n"
            << s.Text();
        ASSERT_EQ(s.Row(3), "BBBBBBBB") << c.Term;
        if (!c.Colour) {
            // Monochrome: the bars and the backgrounds in reverse video,
            // bright text in bold.
            for (int col : {1, 40, 80}) {
                EXPECT_TRUE(s.Reverse(col, 1)) << c.Term << ", top bar, column " << col;
                EXPECT_TRUE(s.Reverse(col, 25)) << c.Term << ", bottom bar, column " << col;
            }
            EXPECT_FALSE(s.Reverse(1, 3)) << c.Term << ": on black";
            for (int bg = 1; bg < 8; ++bg)
                EXPECT_TRUE(s.Reverse(1 + bg, 3)) << c.Term << ", background " << bg;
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

const std::string TopBar = "Tarnwick v1.08";
const std::string BottomBar = " USER: Sam Sysop";

void Node(const TempDir& dir) {
    dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 60));
    dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
    std::string logon = "%CLS";
    for (int i = 1; i <= 30; ++i) logon += "logon line " + std::to_string(i) + "\r\n";
    dir.Write("MLOGON.ASC", logon);
}

// What the PC screen's row p (2 to 24) holds at the pause after Node's
// logon screen: its last sixteen lines, then the pause prompt on row 24.
std::string PcRowAtPause(int p) {
    int w = p - 1;
    if (w <= 16) return "logon line " + std::to_string(w + 14);
    return w == 23 ? Utf8("Paused \xC4 Press a key") : "";
}

// Where the sysop's terminal is smaller than the PC screen, both bars stay in
// view (closed up on fewer columns, the minutes left always shown), and the
// work rows show as many rows of the caller's screen as they can, the
// cursor's among them. The size notice stands in the top bar's row, never
// over the caller's screen, and goes by itself after a few seconds. A larger
// terminal shows the screen as ever.
TEST(SysopScreenE2E, AnySizeShowsBothBarsAndTheCursor) {
    struct Case {
        int Rows, Columns;
    } cases[] = {{24, 80}, {20, 80}, {12, 60}, {30, 100}, {25, 40}};
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::vector<std::unique_ptr<DoorRun>> runs;
    for (const auto& c : cases) {
        dirs.push_back(std::make_unique<TempDir>());
        Node(*dirs.back());
        RunOptions options;
        options.ConsoleRows = c.Rows;
        options.ConsoleColumns = c.Columns;
        runs.push_back(std::make_unique<DoorRun>(dirs.back()->Path(), options));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        DoorRun& run = *runs[i];
        VtScreen& s = run.SysopScreen;
        int last = c.Rows < 25 ? c.Rows : 25;
        bool small = c.Rows < 25 || c.Columns < 80;
        std::string size = std::to_string(c.Columns) + "x" + std::to_string(c.Rows);
        auto ready = [&] {
            return s.Row(last).rfind(" USER: Sam Sysop", 0) == 0 && s.Contains("Press a key");
        };
        ASSERT_TRUE(run.WaitFor(ready)) << size << "\n" << s.Text();
        EXPECT_NE(s.Row(last).find("TL = 60"), std::string::npos) << size << ": " << s.Row(last);
        EXPECT_LE(s.Row(last).size(), size_t(c.Columns)) << size;
        if (small) {
            EXPECT_NE(s.Row(1).find(size), std::string::npos)
                << size << ": the notice where the bar is";
            EXPECT_LE(s.Row(1).size(), size_t(c.Columns)) << size;
        }
        // Every work row shows the caller's screen, none is covered.
        int workRows = (c.Rows < 25 ? c.Rows : 25) - 2;
        for (int y = 2; y <= workRows + 1; ++y) {
            int p = 24 - workRows + (y - 1);
            std::string expected = PcRowAtPause(p).substr(0, size_t(c.Columns));
            EXPECT_EQ(s.Row(y), expected) << size << ", row " << y;
        }
        auto [column, row] = s.Cursor();
        EXPECT_NE(s.Row(row).find("Press a key"), std::string::npos)
            << size << ": the cursor's row, " << row;
        EXPECT_LE(column, c.Columns) << size;
        if (!small) {
            EXPECT_EQ(s.Row(26), "") << size << ": nothing below the screen";
        }
    }
    // The notices go by themselves, with no key pressed, and the bar is back.
    for (size_t i = 0; i < runs.size(); ++i) {
        DoorRun& run = *runs[i];
        VtScreen& s = run.SysopScreen;
        std::string size = std::to_string(cases[i].Columns) + "x" + std::to_string(cases[i].Rows);
        EXPECT_TRUE(run.WaitFor([&] { return s.Row(1).find(TopBar) != std::string::npos; }, 8000))
            << size << ": " << s.Row(1);
        if (cases[i].Columns < 80) {
            EXPECT_NE(s.Row(1).find("ALT-P = PUNT"), std::string::npos) << size << ": " << s.Row(1);
        }
    }
}

// A sysop's terminal that takes nothing (a viewer that hangs, a pty that
// nobody drains) never holds up the call: every key the caller types is
// echoed; once the terminal takes bytes again it shows the screen as it is
// now; and an end signal still ends the door at once.
TEST(SysopScreenE2E, AScreenThatTakesNothingNeverHoldsUpTheCall) {
    TempDir dir;
    Node(dir);
    DoorRun run(dir.Path());
    ASSERT_TRUE(run.WaitForCaller("Press a key"));
    run.Caller("k");
    ASSERT_TRUE(run.WaitForCaller("Do you want to leave a message"));
    run.Caller("y");
    ASSERT_TRUE(run.WaitForCaller("01:"));
    run.StopSysopTerminal();
    std::string typed;
    for (int i = 0; i < 200; ++i) typed += (i % 7 == 6 ? "kkkkkkkkk " : "kkkkkkkkkk");
    typed += "THE END";
    for (size_t at = 0; at < typed.size(); at += 100) {
        run.Caller(typed.substr(at, 100));
        run.WaitFor([&] { return false; }, 5);
    }
    ASSERT_TRUE(run.WaitForCaller("THE END")) << run.CallerScreen.Text();
    size_t echoed = std::count(run.CallerBytes.begin(), run.CallerBytes.end(), 'k');
    EXPECT_GE(echoed, size_t(std::count(typed.begin(), typed.end(), 'k'))) << "every key echoed";

    // Drained, the sysop's screen shows the editor as the caller has it: its
    // 23 work rows are the last 23 rows of the caller's 25 (the caller's
    // terminal scrolls at its own bottom row, the door's window at row 24).
    run.StopSysopTerminal(false);
    VtScreen& s = run.SysopScreen;
    auto same = [&] {
        for (int row = 2; row <= 24; ++row)
            if (s.Row(row) != run.CallerScreen.Row(row + 1)) return false;
        return s.Row(25).rfind(BottomBar, 0) == 0 && s.Row(24).find("THE END") != std::string::npos;
    };
    EXPECT_TRUE(run.WaitFor(same)) << s.Text() << "\n---\n" << run.CallerScreen.Text();

    // Stuck again, then an end signal: the door ends within a second.
    run.StopSysopTerminal();
    run.Caller(std::string(500, 'z'));
    run.WaitFor([&] { return false; }, 300);
    run.Signal(SIGTERM);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run.WaitExit(3000), 10);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(SysopScreenE2E, AResizeRedrawsEverything) {
    TempDir dir;
    Node(dir);
    RunOptions options;
    options.ConsoleRows = 24;
    DoorRun run(dir.Path(), options);
    VtScreen& s = run.SysopScreen;
    ASSERT_TRUE(run.WaitFor([&] {
        return s.Row(24).rfind(BottomBar, 0) == 0 && s.Contains("Press a key");
    })) << s.Text();
    run.ResizeSysopTerminal(25, 80);
    run.Caller("k");  // the next redraw sees the new size
    ASSERT_TRUE(run.WaitFor([&] { return s.Row(25).rfind(BottomBar, 0) == 0; })) << s.Text();
    EXPECT_EQ(s.Row(24).find("USER:"), std::string::npos) << "the bar is on the last row only";
    EXPECT_NE(s.Row(1).find(TopBar), std::string::npos);
    run.ResizeSysopTerminal(22, 80);
    run.Caller("x");
    ASSERT_TRUE(run.WaitFor([&] { return s.Row(22).rfind(BottomBar, 0) == 0; })) << s.Text();
}

}  // namespace
