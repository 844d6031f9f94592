// AnsiWriteRun against the interpreter one character at a time: the same
// screen, cursor, colours and interpreter state wherever the bytes are cut
// into runs, and the same behaviour afterwards.
#include "console/ansi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "console/screen.h"

namespace {

struct Window {
    int Left = 1, Top = 1, Right = 80, Bottom = 25;
};

struct Snapshot {
    std::vector<uint8_t> Cells;
    int Column = 0, Row = 0;
    uint8_t Attribute = 0;
    AnsiStateName State = AnsiText;

    bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
    Snapshot s;
    for (int r = 1; r <= ScreenRows; ++r)
        for (int c = 1; c <= ScreenColumns; ++c) {
            s.Cells.push_back(ScreenCellAt(c, r).Char);
            s.Cells.push_back(ScreenCellAt(c, r).Attr);
        }
    s.Column = CursorScreenColumn();
    s.Row = CursorScreenRow();
    s.Attribute = TextAttribute();
    s.State = AnsiCurrentState();
    return s;
}

void Fresh(const Window& w, bool atProgramStart) {
    ScreenReset();
    AnsiClearAll();
    if (!atProgramStart) AnsiReset();
    SetWindow(w.Left, w.Top, w.Right, w.Bottom);
}

void OneAtATime(const std::string& bytes) {
    for (char c : bytes) WriteAnsiResult(AnsiInterpret(uint8_t(c)));
}

// What follows shows state that the screen does not: the saved position, bold
// carried over, a half-read sequence, the parameter slots.
const std::string Probe = "9;9H\x1b[u\x1b[1;5;31;44mZ\x1b[6n\x1b[2;3;4;5;6HQ\x1b[mz";

Snapshot ByCharacters(const std::string& bytes, const Window& w, bool atStart) {
    Fresh(w, atStart);
    OneAtATime(bytes);
    OneAtATime(Probe);
    return Take();
}

Snapshot ByRuns(const std::string& bytes, const std::vector<size_t>& cuts, const Window& w,
                bool atStart) {
    Fresh(w, atStart);
    size_t from = 0;
    for (size_t cut : cuts) {
        AnsiWriteRun(reinterpret_cast<const uint8_t*>(bytes.data()) + from, cut - from);
        from = cut;
    }
    AnsiWriteRun(reinterpret_cast<const uint8_t*>(bytes.data()) + from, bytes.size() - from);
    OneAtATime(Probe);
    return Take();
}

struct Case {
    const char* Name;
    std::string Bytes;
    Window Where;
    bool AtProgramStart = false;
};

std::vector<Case> Cases() {
    std::string longText(200, 'w');
    return {
        {"plain text across the vector width",
         std::string(15, 'a') + "\r\n" + std::string(16, 'b') + "\x1b[1m" + std::string(17, 'c') +
             "\a" + std::string(33, 'd'),
         {}},
        {"a long row wraps and scrolls",
         longText + "\n" + longText + longText + longText + longText,
         {1, 2, 80, 24}},
        {"a narrow window scrolls cell by cell", longText + "\r\n" + longText, {5, 3, 30, 8}},
        {"colours, bold and blink",
         "\x1b[0;1;33;44mA\x1b[5;31mB\x1b[5mC\x1b[mD\x1b[1mE\x1b[37mF",
         {}},
        {"moves inside and outside the window",
         "\x1b[5;5Hx\x1b[99Cy\x1b[3Az\x1b[0Dq\x1b[2Dr\x1b[Bs\x1b[40;1Ht",
         {}},
        {"save, restore, report, clears",
         "ab\x1b[s\x1b[10;10Hc\x1b[u\x1b[6nd\x1b[3n\x1b[Ke\x1b[2Jf",
         {1, 2, 80, 24}},
        {"empty and skipped parameters", "\x1b[;;5;;31;;;44;1;7mX\x1b[;H\x1b[;;;;;;;;;;;;9mY", {}},
        {"huge and many-digit parameters",
         "\x1b[99999999;77777mX\x1b[" + std::string(300, '0') + "5mY\x1b[" + std::string(254, '0') +
             "12CZ",
         {}},
        {"ESC in odd places", "\x1b\x1b[1mA\x1b[3\x1b[32mB\x1bxC\x1b[12\x1b\x1b[mD\x1b", {}},
        {"letters outside the repertoire and non-digits",
         "\x1b[?25lA\x1b[1;2;3tB\x1b[=5hC\x1b[ 5D\x1b[5\rE",
         {}},
        {"controls and glyphs below 32 and DEL",
         std::string("a\x01\x02\x7f\x1f\x19") + "\b\b\r\n\x0c\x1a" + "z",
         {}},
        {"a sequence left open at the end", "text\x1b[1;3", {}},
        {"an ESC left open at the end", "text\x1b", {}},
        {"the first sequence at program start", "\x1b[1;31mA\x1b[2;3HB", {}, true},
    };
}

TEST(AnsiRun, TheSameAsOneCharacterAtATimeWhereverItIsCut) {
    for (const Case& c : Cases()) {
        Snapshot want = ByCharacters(c.Bytes, c.Where, c.AtProgramStart);
        EXPECT_EQ(ByRuns(c.Bytes, {}, c.Where, c.AtProgramStart), want) << c.Name << ", whole";
        for (size_t cut = 1; cut < c.Bytes.size(); ++cut) {
            EXPECT_EQ(ByRuns(c.Bytes, {cut}, c.Where, c.AtProgramStart), want)
                << c.Name << ", cut at " << cut;
            std::vector<size_t> everyByte;
            for (size_t i = cut; i < c.Bytes.size(); i += cut) everyByte.push_back(i);
            EXPECT_EQ(ByRuns(c.Bytes, everyByte, c.Where, c.AtProgramStart), want)
                << c.Name << ", runs of " << cut;
        }
    }
}

TEST(AnsiRun, OurOwnArtScreensCutIntoRuns) {
    const char* source = std::getenv("TARNWICK_SOURCE_DIR");
    if (!source) GTEST_SKIP() << "TARNWICK_SOURCE_DIR is not set";
    for (const char* name : {"sequences.ans", "clears.ans"}) {
        std::ifstream in(std::string(source) + "/tools/art/" + name, std::ios::binary);
        std::string art((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(art.empty()) << name;
        Window work{1, 2, 80, 24};
        Snapshot want = ByCharacters(art, work, false);
        for (size_t length : {1, 2, 3, 7, 16, 97, 4096}) {
            std::vector<size_t> cuts;
            for (size_t i = length; i < art.size(); i += length) cuts.push_back(i);
            EXPECT_EQ(ByRuns(art, cuts, work, false), want) << name << ", runs of " << length;
        }
    }
}

// With no terminal ever to show it, the cells are let go, and what the
// programs read of the screen goes on exactly as before.
TEST(AnsiRun, CellsNotKeptLeaveCursorAndColoursAsTheyWere) {
    for (const Case& c : Cases()) {
        Snapshot kept = ByRuns(c.Bytes, {}, c.Where, c.AtProgramStart);
        Fresh(c.Where, c.AtProgramStart);
        KeepScreenCells(false);
        AnsiWriteRun(reinterpret_cast<const uint8_t*>(c.Bytes.data()), c.Bytes.size());
        OneAtATime(Probe);
        Snapshot loose = Take();
        EXPECT_EQ(loose.Column, kept.Column) << c.Name;
        EXPECT_EQ(loose.Row, kept.Row) << c.Name;
        EXPECT_EQ(loose.Attribute, kept.Attribute) << c.Name;
        EXPECT_EQ(loose.State, kept.State) << c.Name;
    }
    ScreenReset();
}

}  // namespace
