// Shows each file of the shared ANSI art as MLOGON.ASC through the real door,
// and compares, cell by cell, the sysop's local screen with a real terminal
// emulator (libvterm, the size of the door's work window) fed exactly the
// bytes the caller received. Prints the agreement per file and the kinds of
// difference; a difference that the local interpreter's defined behaviour
// does not explain is reported as unexplained and makes the exit code 1.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/screen.h"
#include "testing/e2e.h"

namespace {

// What the local interpreter does on purpose that a full terminal does not,
// found by running the file through it once.
struct Departures {
    std::map<std::string, int> Kinds;
};

Departures Scan(const std::string& art) {
    Departures d;
    ScreenReset();
    AnsiClearAll();
    AnsiReset();
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    std::string params;
    bool inSeq = false, esc = false, filledRow = false;
    for (unsigned char c : art) {
        if (c == 26) break;
        if (c == '%') d.Kinds["\"%\" escapes of the display"]++;
        int col = CursorColumn(), row = CursorRow();
        if (esc && c != '[' && c != 27) d.Kinds["ESC without [ shown as text"]++;
        if (inSeq && !(c >= '0' && c <= '9') && c != ';' && c != 27) {
            std::string letters = "ABCDHfJKkmnsu";
            if (letters.find(char(c)) == std::string::npos) {
                d.Kinds[std::string("sequence outside the repertoire (") + char(c) + ")"]++;
            } else if (c == 'm') {
                size_t at = 0;
                while (at <= params.size()) {
                    size_t semi = params.find(';', at);
                    std::string p = params.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
                    int v = p.empty() ? -1 : std::atoi(p.c_str());
                    if (v > 47 || (v >= 2 && v <= 4) || (v >= 6 && v <= 29) || v == 38 || v == 39 || v == 48 || v == 49)
                        d.Kinds["colour parameter outside the repertoire"]++;
                    if (semi == std::string::npos) break;
                    at = semi + 1;
                }
            } else if (c == 'J' && params != "2") {
                d.Kinds["J clears the whole window"]++;
            } else if (c == 'J' && params == "2") {
                d.Kinds["ESC[2J homes the cursor"]++;
            }
        }
        if (filledRow && (c == 13 || c == 10 || c == 27))
            d.Kinds["wrap at column 80 comes at once"]++;  // a terminal waits for the next character
        filledRow = false;
        AnsiResult r = AnsiInterpret(c);
        WriteAnsiResult(r);
        if (inSeq && (c == 'A' || c == 'B' || c == 'C' || c == 'H' || c == 'f') && CursorColumn() == col &&
            CursorRow() == row && !params.empty())
            d.Kinds["a move past an edge does nothing"]++;
        filledRow = r.Length() == 1 && c >= 32 && col == ScreenColumns;
        if (r.Length() == 1 && c < 32 && c != 7 && c != 8 && c != 10 && c != 13 && c != 12)
            d.Kinds["control characters shown as their glyphs"]++;
        if (c == 12) d.Kinds["form feed"]++;
        esc = AnsiCurrentState() == AnsiEscape;
        bool nowSeq = AnsiCurrentState() == AnsiSequence;
        if (nowSeq && !inSeq) params.clear();
        if (nowSeq && inSeq && c != '[') params.push_back(char(c));
        inSeq = nowSeq;
    }
    return d;
}

struct Result {
    int Cells = 0, Same = 0, CharDiff = 0, ColourDiff = 0;
};

Result Compare(DoorRun& run, const VtScreen& caller) {
    Result r;
    for (int row = 1; row <= 23; ++row)
        for (int col = 1; col <= 80; ++col) {
            ++r.Cells;
            int localChar = run.SysopScreen.Cp437At(col, row + 1);
            int callerChar = caller.Cp437At(col, row);
            int lf = run.SysopScreen.Foreground(col, row + 1), cf = caller.Foreground(col, row);
            int lb = run.SysopScreen.Background(col, row + 1), cb = caller.Background(col, row);
            if (cf == -1) cf = 7;
            if (cb == -1) cb = 0;
            if (caller.Bold(col, row) && cf < 8) cf += 8;
            bool blank = localChar == ' ' && callerChar == ' ';
            bool sameChar = localChar == callerChar;
            bool sameColour = blank ? lb == cb : (lf == cf && lb == cb);
            if (!(sameChar && sameColour) && std::getenv("ARTCOMPARE_CELLS") && r.CharDiff + r.ColourDiff < 12)
                std::fprintf(stderr, "  %d,%d local %02x fg %d bg %d, caller %02x fg %d bg %d bold %d\n", col, row,
                             localChar, lf, lb, callerChar, cf, cb, caller.Bold(col, row));
            if (sameChar && sameColour)
                ++r.Same;
            else if (!sameChar)
                ++r.CharDiff;
            else
                ++r.ColourDiff;
        }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : SourcePath("../shared/ansi-art");
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        if (ext == ".ans" || ext == ".ANS") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    int unexplained = 0;
    std::printf("%-24s %9s %7s %7s  %s\n", "file", "agreement", "chars", "colours", "kinds of difference");
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string art((std::istreambuf_iterator<char>(in)), {});
        TempDir node;
        node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Art Viewer", 60));
        node.Write("TARNWICK.CFG", MakeConfig("Art BBS", "HELLO3.BBS"));
        node.Write("MLOGON.ASC", art);
        DoorRun run(node.Path());
        // The caller's terminal, the size of the door's work window.
        VtScreen caller(23, 80);
        bool shown = run.WaitFor([&] { return run.CallerBytes.find("Press a key") != std::string::npos; }, 20000);
        run.WaitFor([&] { return run.SysopScreen.Contains("Press a key"); }, 5000);
        caller.FeedCp437(run.CallerBytes);
        Result r = Compare(run, caller);
        Departures d = Scan(art);
        std::string kinds;
        for (auto& [kind, count] : d.Kinds) kinds += (kinds.empty() ? "" : "; ") + kind + " x" + std::to_string(count);
        bool differs = r.Same != r.Cells;
        if (differs && d.Kinds.empty()) {
            kinds = "UNEXPLAINED";
            ++unexplained;
        }
        if (!shown) kinds = "the door did not reach the pause: " + run.Stderr;
        std::printf("%-24s %8.1f%% %7d %7d  %s\n", std::filesystem::path(path).filename().c_str(),
                    100.0 * r.Same / r.Cells, r.CharDiff, r.ColourDiff, differs ? kinds.c_str() : "-");
        run.HangUp();
        run.WaitExit(2000);
    }
    return unexplained ? 1 : 0;
}
