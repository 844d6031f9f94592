// The published ANSI forms shown on two different terminals: the utf8 form
// read by libvterm, a real terminal emulator, and the ansi form read by the
// door's own interpreter (the sysop's screen model), cell by cell the same.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "console/ansi.h"
#include "console/screen.h"
#include "kit/output.h"
#include "platform/cp437.h"
#include "support/render.h"
#include "testing/boardcodes.h"
#include "testing/e2e.h"
#include "testing/fakes.h"
#include "testing/htmlpage.h"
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
            bool same = terminal.CharAt(column, row) == want && fg == (pc.Attr & 15) &&
                        bg == ((pc.Attr >> 4) & 7);
            if (!same && ++differing <= 5)
                ADD_FAILURE() << "row " << row << " column " << column << ": the terminal shows U+"
                              << std::hex << uint32_t(terminal.CharAt(column, row)) << " in "
                              << std::dec << fg << " on " << bg << ", the PC screen "
                              << int(pc.Char) << " in attribute " << int(pc.Attr);
        }
    }
    EXPECT_EQ(differing, 0);
    // And the screen holds the message, not nothing.
    EXPECT_EQ(ScreenCellAt(4, 2).Char, 'l');
    EXPECT_EQ(ScreenCellAt(4, 2).Attr, 0x0B);
    EXPECT_EQ(ScreenCellAt(1, 3).Char, 0xC9);
    EXPECT_EQ(ScreenCellAt(1, 3).Attr, 0x0E);
}

// Every cell of two terminals that were fed two texts: character, colours,
// bold and blink; the first few that differ are named.
void ExpectSameCells(const VtScreen& want, const VtScreen& got, const std::string& what) {
    int differing = 0;
    for (int row = 1; row <= want.Rows(); ++row)
        for (int column = 1; column <= 80; ++column) {
            bool same = want.CharAt(column, row) == got.CharAt(column, row) &&
                        want.Foreground(column, row) == got.Foreground(column, row) &&
                        want.Background(column, row) == got.Background(column, row) &&
                        want.Bold(column, row) == got.Bold(column, row) &&
                        want.Blink(column, row) == got.Blink(column, row);
            if (!same && ++differing <= 3)
                ADD_FAILURE() << what << ": row " << row << " column " << column << " differs";
        }
}

// The page and the picture show what a caller's terminal shows for the ansi
// form's sequences: a colour code with background 8 or 9 ends its sequence
// in ";", which a terminal reads as a reset, so such text is in the
// terminal's own colours there too.
TEST(RenderScreens, ThePageIsWhatATerminalShowsOfTheAnsiForm) {
    const std::string file =
        "@CLS@\r\n@0E@yellow @1A@green on blue @9A@nine @8F@eight @0C@red @AF@a-f @00@black\r\n" +
        EveryColourMessageFile().substr(7);
    VtScreen terminal;
    terminal.Feed(RenderMessage(file, MessageFormat::Utf8));
    std::u32string text;
    std::vector<Cell> cells;
    ASSERT_TRUE(ParsePage(RenderMessage(file, MessageFormat::Html), &text, &cells));
    int row = 1, column = 1, differing = 0;
    for (const Cell& cell : cells) {
        if (cell.Char == U'\n') {
            ++row;
            column = 1;
            continue;
        }
        int fg = terminal.Foreground(column, row), bg = terminal.Background(column, row);
        if (fg < 0) fg = 7;
        if (fg < 8 && terminal.Bold(column, row)) fg += 8;
        if (bg < 0) bg = 0;
        if ((fg != cell.Foreground || bg != cell.Background) && ++differing <= 5)
            ADD_FAILURE() << "row " << row << " column " << column << ": the terminal shows " << fg
                          << " on " << bg << ", the page " << cell.Foreground << " on "
                          << cell.Background;
        ++column;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(terminal.Contains("nine eight red")) << terminal.Text();
}

// The json form read by a JSON parser: its facts as given, and its runs the
// very cells a caller's terminal shows for the ansi form, character,
// foreground, background and blink.
TEST(RenderScreens, TheJsonRunsAreTheCellsOfTheAnsiForm) {
    const std::string file =
        "@CLS@\r\n@01@\xC4\xC4 @0B@Vizuruz ad ive Ziru Vurove left by @0D@ANONYMOUS "
        "@01@\xC4\xC4\r\n"
        "@0E@caf\x82 \xC9\xCD\xBB @9A@nine @1F@on blue \"quoted\" \\ back\r\n" +
        EveryColourMessageFile().substr(7);
    MessageFacts facts;
    facts.BoardName = "The Harbour \"Light\"";
    facts.Id = "20261224-152038-n2";
    facts.Time = "2026-12-24T15:20:38+01:00";
    facts.Node = 2;
    nlohmann::json message = nlohmann::json::parse(RenderMessage(file, MessageFormat::Json, facts));
    EXPECT_EQ(message["board"], "The Harbour \"Light\"");
    EXPECT_EQ(message["id"], "20261224-152038-n2");
    EXPECT_EQ(message["time"], "2026-12-24T15:20:38+01:00");
    EXPECT_EQ(message["node"], 2);
    EXPECT_EQ(message["message"], true);
    EXPECT_EQ(message["author"], "ANONYMOUS");
    VtScreen terminal;
    terminal.Feed(RenderMessage(file, MessageFormat::Utf8));
    ASSERT_TRUE(message["lines"].is_array());
    ASSERT_GE(message["lines"].size(), 12u);
    int differing = 0;
    for (size_t i = 0; i < message["lines"].size(); ++i) {
        const nlohmann::json& line = message["lines"][i];
        int row = int(i) + 1, column = 1;
        std::string joined;
        for (const nlohmann::json& run : line["runs"]) {
            std::string text = run["text"];
            joined += text;
            for (size_t at = 0; at < text.size();) {
                size_t length = 1;
                while (at + length < text.size() &&
                       (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
                    ++length;
                std::string shown = text.substr(at, length);
                at += length;
                char utf8[4];
                std::string there(utf8, size_t(EncodeUtf8(terminal.CharAt(column, row), utf8)));
                int fg = terminal.Foreground(column, row), bg = terminal.Background(column, row);
                if (fg < 0) fg = 7;
                if (fg < 8 && terminal.Bold(column, row)) fg += 8;
                if (bg < 0) bg = 0;
                bool same = there == shown && fg == run["fg"] && bg == run["bg"] &&
                            terminal.Blink(column, row) == run["blink"];
                if (!same && ++differing <= 5)
                    ADD_FAILURE() << "row " << row << " column " << column
                                  << ": the terminal shows " << there << " in " << fg << " on "
                                  << bg << ", the json " << shown << " in " << run["fg"] << " on "
                                  << run["bg"];
                ++column;
            }
        }
        EXPECT_EQ(line["text"], joined) << row;
        EXPECT_EQ(terminal.Row(row),
                  std::string(line["text"])
                      .substr(0, std::string(line["text"]).find_last_not_of(' ') + 1))
            << row;
    }
    EXPECT_EQ(differing, 0);

    nlohmann::json none = nlohmann::json::parse(RenderNoMessage(MessageFormat::Json, facts));
    EXPECT_EQ(none["message"], false);
    EXPECT_TRUE(none["lines"].empty());
    EXPECT_TRUE(none["id"].is_null()) << "no message was left, at no time";
    EXPECT_EQ(none["board"], "The Harbour \"Light\"");
    nlohmann::json rendered = nlohmann::json::parse(RenderMessage(file, MessageFormat::Json));
    EXPECT_TRUE(rendered["id"].is_null() && rendered["time"].is_null() &&
                rendered["node"].is_null() && rendered["board"].is_null());
}

// A caller's text that a board would read as its own codes: in the ansi and
// utf8 forms no "@" or "|" of it is followed by anything but an ESC, so that
// no code can begin there, and the screen is cell for cell what the writer
// was shown.
// The boards' grammars read their own codes, and none of them once an ESC
// follows the introducer, as the published forms have it.
TEST(BoardCodes, EachBoardReadsItsCodeAndNotTheGuardedOne) {
    const struct {
        const char* Board;
        const char* Code;
    } rows[] = {
        {"Synchronet", "@TYPE:/etc/passwd@"},
        {"Synchronet (PCBoard)", "@X0F"},
        {"Synchronet (Wildcat)", "@0E@"},
        {"Synchronet (Renegade, Celerity)", "|04"},
        {"ENiGMA", "%UN"},
        {"DayDream", "|12"},
        {"DayDream", "@X1f"},
        {"DayDream", "~#TF/etc/passwd|"},
        {"WWIV", "|#7"},
        {"WWIV", "|@UN"},
        {"Magicka", "@@PAUSE@@"},
        {"Renegade", "%PW"},
        {"Mystic", "|UH"},
        {"Mystic", "$C20"},
        {"Telegard", "`0F"},
        {"Iniquity", "^X01"},
    };
    for (const auto& row : rows) {
        std::string code = row.Code;
        std::vector<std::string> found = BoardCodesIn(code);
        bool read = false;
        for (const std::string& f : found)
            read = read || f.rfind(std::string(row.Board) + " ", 0) == 0;
        EXPECT_TRUE(read) << row.Board << " reads " << code;
        std::string guarded;
        for (char c : code) {
            guarded.push_back(c);
            if (std::string_view("@|%~$^`").find(c) != std::string_view::npos) guarded += "\x1b[0m";
        }
        std::vector<std::string> left = BoardCodesIn(guarded);
        EXPECT_TRUE(left.empty()) << row.Board << " still reads " << left.front();
    }
}

TEST(RenderScreens, ACallersTextHoldsNoCodeOfTheBoards) {
    const char* const texts[] = {
        "@0E@look: @TYPE:/etc/passwd@ and @INCLUDE:/etc/shadow@\r\n",
        "@USER@ @ALIAS@ @EXEC:sbbs@ @EXEC_XTRN:DOOR@\r\n",
        "before any colour @TYPE:x@ |04 red?\r\n",
        "@1F@|04|15|23 pipes, @X0F PCBoard, @AB@ broken, @@ two\r\n",
        "@9A@background nine @USER@ @8F@| eight|\r\n",
        "@1E@@@0E@x@@ tail @",
        "@0F@%UN %IP %BN %ET1 ~#TF/etc/passwd| ~#MCG| ~#RN ~#ph $C20x ^X01 `0F |04 @X0F @USER@\r\n",
        "!a hand-edited line\r\n%UN opens this one\r\n$C20 and ^X01 these\r\n",
    };
    for (const char* text : texts) {
        InstallDoorCall();
        PrintString(text);
        std::string sent = FakeSerial().Sent;
        std::string ansi = RenderMessage(text, MessageFormat::Ansi);
        std::string utf8 = RenderMessage(text, MessageFormat::Utf8);
        for (const std::string* form : {&ansi, &utf8}) {
            std::vector<std::string> codes = BoardCodesIn(*form);
            EXPECT_TRUE(codes.empty()) << text << ": " << codes.front();
            for (const std::string& line : TextLines(*form))
                EXPECT_TRUE(line.empty() || line == "\r" || line[0] == '\x1b')
                    << text << ": a line opens with " << line;
            for (size_t i = 0; i < form->size(); ++i) {
                if ((*form)[i] == '@' || (*form)[i] == '|') {
                    EXPECT_EQ(form->compare(i + 1, 2, "\x1b["), 0)
                        << text << " at " << i << ": " << form->substr(i, 12);
                }
            }
        }
        VtScreen caller, published, publishedUtf8;
        caller.FeedCp437(sent);
        published.FeedCp437(ansi);
        publishedUtf8.Feed(utf8);
        ExpectSameCells(caller, published, std::string("ansi of ") + text);
        ExpectSameCells(caller, publishedUtf8, std::string("utf8 of ") + text);
        EXPECT_NE(caller.Row(1), "") << text;
    }
}

}  // namespace
