// Shows each ANSI file of a folder as MLOGON.ASC through the real door and
// compares, cell by cell, the sysop's local screen with two runs of a real
// terminal emulator (libvterm, the size of the door's work window):
//   - the plain reference, fed exactly the bytes the caller received;
//   - the reference with the local interpreter's defined departures applied
//     to those bytes: a move past an edge does nothing, the wrap at column 80
//     comes at once, sequences and colour parameters outside the repertoire
//     do nothing, ESC without "[" and control characters show as glyphs, J
//     clears the whole window and homes the cursor, and so on.
// A cell that differs from the plain reference but agrees with the second is
// explained; one that differs from the second is unexplained, and any
// unexplained cell makes the exit code 1. Blank cells compare by background,
// the others by character, colours and blink.
// Exit code 77 (a skip to CTest) when the folder does not exist.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "testing/e2e.h"

namespace {

constexpr int WorkRows = 23, WorkColumns = 80;

std::string Glyph(uint8_t byte) {
    char buf[4];
    return std::string(buf, size_t(EncodeUtf8(Cp437ToUnicode[byte], buf)));
}

// Feeds the caller's bytes to a reference terminal with the departures of the
// local interpreter applied, piece by piece, asking the terminal where its
// cursor is wherever a departure depends on it. ffIsClear: for each form
// feed in order, whether the door sent it as its clear screen (%CLS) rather
// than as a byte of the file.
class DepartureFeed {
public:
    // The local screen starts the display in the bright white that the status
    // bars leave; the caller's terminal starts in its own default colours.
    DepartureFeed(VtScreen& screen, std::vector<bool> ffIsClear)
        : Screen(screen), FormFeeds(std::move(ffIsClear)) {
        Pen(15, 0);
    }

    // fromEscape[i]: byte i is part of the colour sequence of a "%" escape.
    void Feed(const std::string& bytes, const std::vector<bool>& fromEscape) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            InEscapeColour = i < fromEscape.size() && fromEscape[i];
            Step(uint8_t(bytes[i]));
        }
    }
    std::map<std::string, int> Kinds;

private:
    enum class State { Text, Escape, Sequence } Now = State::Text;
    // The interpreter's own record of colours, which only its sequences
    // change: a "%" escape sets the screen's colours and leaves the record.
    int Fg = 7, Bg = 0;
    bool Bold = false, Blinking = false, InEscapeColour = false;
    std::vector<int> Params;
    bool Digits = false;
    int Value = 0;
    bool Saved = false;
    int SavedColumn = 1, SavedRow = 1;
    size_t FormFeedsSeen = 0;
    VtScreen& Screen;
    std::vector<bool> FormFeeds;

    void Out(const std::string& s) { Screen.Feed(s); }
    int Column() const { return Screen.Cursor().first; }
    int Row() const { return Screen.Cursor().second; }
    void Count(const char* kind) { ++Kinds[kind]; }

    // A character the local screen shows at the cursor, with the PC's wrap:
    // writing the last column moves to the next row at once.
    void Show(uint8_t c) {
        bool lastColumn = Column() == WorkColumns;
        Out(Glyph(c));
        if (lastColumn) {
            Out("\r\n");
            Count("wrap at column 80 comes at once");
        }
    }

    void Text(uint8_t c) {
        switch (c) {
            case 7: return;  // a bell shows nothing
            case 8: Out("\b"); return;
            case 10: Out("\n"); return;
            case 13: Out("\r"); return;
            case 12: {
                bool clear = FormFeedsSeen < FormFeeds.size() && FormFeeds[FormFeedsSeen];
                ++FormFeedsSeen;
                if (clear) {
                    Out("\x1b[2J\x1b[H");
                    return;
                }
                Count("control characters shown as their glyphs");
                Show(c);
                return;
            }
            case 27: Now = State::Escape; return;
            default: break;
        }
        if (c < 32 || c == 127) Count("control characters shown as their glyphs");
        Show(c);
    }

    void Step(uint8_t c) {
        switch (Now) {
            case State::Text: Text(c); return;
            case State::Escape:
                if (c == '[') {
                    Now = State::Sequence;
                    Params.clear();
                    Digits = false;
                    Value = 0;
                    return;
                }
                // Shown as the two characters; a second ESC also starts anew.
                Count("ESC without [ shown as text");
                Now = State::Text;
                Show(27);
                if (c == 27) {
                    Show(27);
                    Now = State::Escape;
                } else {
                    Text(c);
                }
                return;
            case State::Sequence:
                if (c >= '0' && c <= '9') {
                    Digits = true;
                    Value = std::min(Value * 10 + (c - '0'), 32767);
                    return;
                }
                if (Digits) Params.push_back(Value);
                Digits = false;
                Value = 0;
                if (c == ';') return;
                Now = State::Text;
                if (c == 27) {
                    Count("a sequence cut short by ESC");
                    Now = State::Escape;
                    return;
                }
                Final(c);
                return;
        }
    }

    int Param(size_t i, int absent) const { return i < Params.size() ? Params[i] : absent; }

    void MoveTo(int column, int row, const char* kind) {
        if (column < 1 || row < 1 || column > WorkColumns || row > WorkRows) {
            Count(kind);
            return;
        }
        Out("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
    }

    void Final(uint8_t letter) {
        int column = Column(), row = Row();
        const char* edge = "a move past an edge does nothing";
        switch (letter) {
            case 'A': MoveTo(column, row - Param(0, 1), edge); return;
            case 'B': MoveTo(column, row + Param(0, 1), edge); return;
            case 'C': MoveTo(column + Param(0, 1), row, edge); return;
            case 'D': {
                int n = Param(0, 1);
                if (n == 0) n = column - 1;
                MoveTo(std::max(1, column - n), row, edge);
                return;
            }
            case 'H':
            case 'f': MoveTo(Param(1, 1), Param(0, 1), edge); return;
            case 'J':
                if (Param(0, 0) != 2) Count("J clears the whole window");
                Count("J homes the cursor");
                Out("\x1b[2J\x1b[H");
                return;
            case 'K':
            case 'k':
                if (letter == 'k' || Param(0, 0) != 0) Count("K clears to the end of the row");
                Out("\x1b[K");
                return;
            case 'm': Colours(); return;
            case 'n':
                if (Param(0, 1) != 6)
                    MoveTo(column - Param(0, 1), row, "n other than 6 moves left");
                return;
            case 's':
                Saved = true;
                SavedColumn = column;
                SavedRow = row;
                return;
            case 'u':
                if (Saved)
                    MoveTo(SavedColumn, SavedRow, edge);
                else
                    Count("u without s does nothing");
                return;
            default: Count("sequence outside the repertoire"); return;
        }
    }

    // The colours as the terminal is to show them: the screen's foreground
    // is the colour's low four bits, and any colour above 15 blinks.
    void Pen(int fg, int bg) {
        static const int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        std::string sgr = "\x1b[0";
        if (fg & 8) sgr += ";1";
        if (fg > 15) sgr += ";5";
        sgr +=
            ";3" + std::to_string(ansiOfPc[fg & 7]) + ";4" + std::to_string(ansiOfPc[bg & 7]) + "m";
        Out(sgr);
    }

    // The repertoire: 0, 1, 5, the eight foregrounds and backgrounds (30 to
    // 39 count as a colour seen); the rest changes nothing, and so does a
    // sequence without parameters. Bold brightens a foreground of 0 to 7 at
    // the end of each sequence; blink with a colour seen makes it blink.
    void Colours() {
        static const int pcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        if (InEscapeColour) {
            // The door's own sequence for a "%" escape: its colours, as any
            // terminal takes them, with the record left as it was.
            Count("\"%\" escapes set the screen, not the interpreter");
            Out("\x1b[0m");
            std::string sgr;
            for (int v : Params) sgr += (sgr.empty() ? "" : ";") + std::to_string(v);
            Out("\x1b[" + sgr + "m");
            return;
        }
        if (Params.empty()) Count("ESC[m without parameters changes nothing");
        // The interpreter's four parameter slots: the fifth and later are dropped.
        if (Params.size() > 4) {
            Count("parameters after the fourth are dropped");
            Params.resize(4);
        }
        bool colourSeen = false;
        Blinking = false;  // a 5 counts in its own sequence only
        for (int v : Params) {
            if (v == 0) {
                Bold = Blinking = false;
                Fg = 7;
                Bg = 0;
            } else if (v == 1) {
                Bold = true;
            } else if (v == 5) {
                Blinking = true;
            } else if (v >= 30 && v <= 39) {
                colourSeen = true;
                if (v <= 37) Fg = pcOfAnsi[v - 30];
            } else if (v >= 40 && v <= 47) {
                Bg = pcOfAnsi[v - 40];
            } else {
                Count("colour parameter outside the repertoire");
            }
        }
        if (Bold && Fg <= 7) Fg += 8;
        if (Blinking && colourSeen) Fg += 16;
        Pen(Fg & 0xFF, Bg);
    }
};

// The form feeds that the door sends for a file, in order: a "%CLS" escape
// is the door's clear screen; a byte 12 of the file is only a character.
std::vector<bool> FormFeedKinds(const std::string& art) {
    std::vector<bool> kinds;
    for (size_t i = 0; i < art.size() && art[i] != 26; ++i) {
        if (art[i] == 12) kinds.push_back(false);
        if (art.compare(i, 4, "%CLS") == 0) {
            kinds.push_back(true);
            i += 3;
        } else if (art[i] == '%') {
            i += 3;  // a colour escape: its three characters are no text
        }
    }
    return kinds;
}

// Which bytes of what the caller received are the colour sequences of the
// file's "%" escapes: the file and the caller's bytes are walked together;
// a "%" escape of three characters stands for one sequence ending in "m".
std::vector<bool> EscapeColours(const std::string& art, const std::string& sent) {
    std::vector<bool> marks(sent.size(), false);
    size_t a = 0, s = 0;
    while (a < art.size() && art[a] != 26 && s < sent.size()) {
        if (art[a] != '%') {
            ++a;
            ++s;
            continue;
        }
        bool clear = art.compare(a, 4, "%CLS") == 0;
        size_t taken = 1;
        while (taken < 4 && a + taken < art.size() && art[a + taken] != '\r') ++taken;
        a += taken;
        if (clear) {
            ++s;  // the form feed
            continue;
        }
        if (sent.compare(s, 2, "\x1b[") != 0) continue;
        size_t end = sent.find('m', s);
        if (end == std::string::npos) break;
        for (size_t i = s; i <= end; ++i) marks[i] = true;
        s = end + 1;
    }
    return marks;
}

struct Cell {
    int Char, Fg, Bg;
    bool Blink;
};

Cell Local(const VtScreen& s, int col, int row) {
    return {s.Cp437At(col, row + 1), s.Foreground(col, row + 1), s.Background(col, row + 1),
            s.Blink(col, row + 1)};
}

Cell Reference(const VtScreen& s, int col, int row) {
    int fg = s.Foreground(col, row), bg = s.Background(col, row);
    if (fg == -1) fg = 7;
    if (bg == -1) bg = 0;
    if (s.Bold(col, row) && fg < 8) fg += 8;
    return {s.Cp437At(col, row), fg, bg, s.Blink(col, row)};
}

bool Blank(int c) {
    return c == ' ' || c == 0 || c == 255;
}

// A blank cell shows only its background; any other its character, both
// colours and whether it blinks.
bool Same(const Cell& a, const Cell& b) {
    if (Blank(a.Char) && Blank(b.Char)) return a.Bg == b.Bg;
    return a.Char == b.Char && a.Fg == b.Fg && a.Bg == b.Bg && a.Blink == b.Blink;
}

struct Result {
    int Cells = 0, Same = 0, Explained = 0, Unexplained = 0;
};

Result Compare(const VtScreen& local, const VtScreen& plain, const VtScreen& departed,
               bool verbose) {
    Result r;
    for (int row = 1; row <= WorkRows; ++row)
        for (int col = 1; col <= WorkColumns; ++col) {
            ++r.Cells;
            Cell l = Local(local, col, row), p = Reference(plain, col, row),
                 d = Reference(departed, col, row);
            if (Same(l, p)) {
                ++r.Same;
            } else if (Same(l, d)) {
                ++r.Explained;
            } else {
                if (verbose && r.Unexplained < 12)
                    std::fprintf(stderr,
                                 "  %d,%d local %02x fg %d bg %d%s; reference %02x fg %d bg %d%s\n",
                                 col, row, l.Char, l.Fg, l.Bg, l.Blink ? " blink" : "", d.Char,
                                 d.Fg, d.Bg, d.Blink ? " blink" : "");
                ++r.Unexplained;
            }
        }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : SourcePath("../shared/ansi-art");
    if (!std::filesystem::is_directory(dir)) {
        std::printf("skipped: no ANSI art at %s\n", dir.c_str());
        return 77;
    }
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        if (ext == ".ans" || ext == ".ANS") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    bool verbose = std::getenv("ARTCOMPARE_CELLS") != nullptr;
    int failures = 0;
    std::printf("%-24s %9s %9s %11s  %s\n", "file", "agreement", "explained", "unexplained",
                "departures applied");
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string art((std::istreambuf_iterator<char>(in)), {});
        TempDir node;
        node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Art Viewer", 60));
        node.Write("TARNWICK.CFG", MakeConfig("Art BBS", "HELLO3.BBS"));
        node.Write("MLOGON.ASC", art);
        DoorRun run(node.Path());
        bool shown = run.WaitFor(
            [&] { return run.CallerBytes.find("Press a key") != std::string::npos; }, 20000);
        run.WaitFor([&] { return run.SysopScreen.Contains("Press a key"); }, 5000);
        run.WaitFor([] { return false; }, 100);  // the last redraw of the local screen
        VtScreen plain(WorkRows, WorkColumns), departed(WorkRows, WorkColumns);
        plain.FeedCp437(run.CallerBytes);
        DepartureFeed feed(departed, FormFeedKinds(art));
        feed.Feed(run.CallerBytes, EscapeColours(art, run.CallerBytes));
        if (verbose) std::fprintf(stderr, "%s\n", path.c_str());
        Result r = Compare(run.SysopScreen, plain, departed, verbose);
        std::string kinds;
        for (auto& [kind, count] : feed.Kinds)
            kinds += (kinds.empty() ? "" : "; ") + kind + " x" + std::to_string(count);
        if (!shown) {
            kinds = "the door did not reach the pause: " + run.Stderr;
            ++failures;
        }
        if (r.Unexplained) ++failures;
        std::printf("%-24s %8.1f%% %9d %11d  %s\n", std::filesystem::path(path).filename().c_str(),
                    100.0 * r.Same / r.Cells, r.Explained, r.Unexplained,
                    kinds.empty() ? "-" : kinds.c_str());
        run.HangUp();
        run.WaitExit(2000);
    }
    std::printf("%d of %zu files with unexplained cells\n", failures, files.size());
    return failures ? 1 : 0;
}
