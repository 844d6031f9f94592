#include "kit/output.h"

#include <gtest/gtest.h>

#include "console/ansi.h"
#include "console/console.h"
#include "kit/kit.h"
#include "support/render.h"
#include "testing/fakes.h"

namespace {

class OutputTest : public ::testing::Test {
protected:
    void SetUp() override { InstallRemoteCaller(); }
    std::string Shown(int row = 1) {
        std::string text = ScreenRowText(row);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};

TEST_F(OutputTest, SetColourSequences) {
    struct Case {
        int Fg, Bg;
        const char* Sent;
        uint8_t Attr;
    } cases[] = {
        {14, 0, "\x1b[0;1;33m", 0x0E},   {15, 1, "\x1b[0;1;44m", 0x1F}, {7, 0, "\x1b[0;37m", 0x07},
        {28, 0, "\x1b[0;1;5;31m", 0x8C}, {5, 8, "\x1b[0;35;m", 0x05},   {40, 0, "\x1bm", 0x00},
    };
    for (const auto& c : cases) {
        FakeSerial().Sent.clear();
        SetForeground(0);
        SetBackground(0);
        SetColour(c.Fg, c.Bg);
        EXPECT_EQ(FakeSerial().Sent, c.Sent) << c.Fg << "," << c.Bg;
        EXPECT_EQ(TextAttribute(), c.Attr) << c.Fg << "," << c.Bg;
    }
}

TEST_F(OutputTest, ColourCodes) {
    struct Case {
        const char* Name;
        std::vector<std::string> Prints;
        std::string Sent;
        std::string Shown;
        uint8_t Attr;
    } cases[] = {
        {"a code and a word", {"@0E@word"}, "\x1b[0;1;33mword", "word", 0x0E},
        {"split over two prints", {"@0", "E@word"}, "\x1b[0;1;33mword", "word", 0x0E},
        {"a lower-case letter breaks the code", {"@e-mail"}, "@e-mail", "@e-mail", 0x07},
        {"lower-case digit, then a new code", {"@0e@"}, "@0e", "@0e", 0x07},
        {"three digits", {"@123@0E@x"}, "@123\x1b[0;1;33mx", "@123x", 0x0E},
        {"background letter is black", {"@AF@x"}, "\x1b[0;1mx", "x", 0x0F},
        {"background 8 leaves it", {"@8F@x"}, "\x1b[0;1;mx", "x", 0x0F},
        {"ESC is held back; the interpreter shows it",
         {"a\x1b"
          "b"},
         "ab",
         "a\x1b"
         "b",
         0x07},
        {"a broken code carries its ESC", {"@0\x1b"}, "@0\x1b", "@0\x1b", 0x07},
    };
    for (const auto& c : cases) {
        SetUp();
        SetForeground(7);
        SetBackground(0);
        for (const auto& p : c.Prints) PrintString(p);
        EXPECT_EQ(FakeSerial().Sent, c.Sent) << c.Name;
        EXPECT_EQ(Shown(), c.Shown) << c.Name;
        EXPECT_EQ(TextAttribute(), c.Attr) << c.Name;
    }
}

TEST_F(OutputTest, NoGraphicsSendsNoColour) {
    Kit().GraphicsMode = "NG";
    PrintString("@0E@word");
    EXPECT_EQ(FakeSerial().Sent, "word");
    EXPECT_EQ(TextAttribute(), 0x0E);
}

TEST_F(OutputTest, ShortCodesTakeTheMissingDigitsFromTheLastCode) {
    PrintString("@1E@");  // yellow on blue
    PrintString("@5@");   // background 5, the foreground of the last code
    EXPECT_EQ(TextAttribute(), 0x5E);
    PrintString("@@");  // both digits from that code's foreground digit: E, E
    EXPECT_EQ(TextAttribute(), 0x0E);
}

TEST_F(OutputTest, LocalCallSendsNothing) {
    Kit().RemoteMode = false;
    PrintString("@0E@word");
    ClearScreen();
    EXPECT_EQ(FakeSerial().Calls, 0);
}

TEST_F(OutputTest, ClearScreenSendsFormFeed) {
    PrintString("junk");
    ClearScreen();
    EXPECT_EQ(FakeSerial().Sent, "junk\x0c");
    EXPECT_EQ(Shown(), "");
}

TEST_F(OutputTest, SetupBuildShowsCodesAndRendersItsOwnSequences) {
    Kit().SetupBuild = true;
    Kit().RemoteMode = false;
    Kit().GraphicsMode = "";
    SetForeground(5);
    PrintString("@0E@\x1b[1;31mx");
    EXPECT_EQ(Shown(), "@0E@x");
    EXPECT_EQ(TextAttribute(), 0x0C);
    SetColour(14, 0);  // no graphics: no effect
    EXPECT_EQ(TextAttribute(), 0x0C);
    Kit().GraphicsMode = "GR";
    SetColour(14, 1);
    EXPECT_EQ(TextAttribute(), 0x1E);
}

}  // namespace

// The published forms read colour codes with the same reader as the dual
// output: for any text, the ANSI form holds what a caller with graphics is
// sent, between the form's own clear and reset.
// The published form with the colour sequences it adds for the boards
// (support/render.h) taken out again: the one after each introducer of a
// board's code, and the reset that opens a line of one text that opens
// with no colour (no colour code gives a bare ESC[0m). The bytes a caller
// is sent.
std::string WithoutCodeGuards(const std::string& ansi) {
    std::string out;
    size_t i = ansi.compare(0, 4, "\x1b[0m") == 0 ? 4 : 0;
    for (; i < ansi.size(); ++i) {
        out.push_back(ansi[i]);
        if (std::string_view("@|%~$^`").find(ansi[i]) != std::string_view::npos &&
            ansi.compare(i + 1, 2, "\x1b[") == 0)
            i = ansi.find('m', i + 1);
    }
    return out;
}

TEST_F(OutputTest, ThePublishedAnsiIsWhatACallerIsSent) {
    std::vector<std::string> texts = {
        "@0E@yellow @0B@cyan",
        "@1E@x@@y@9F@z@G1@w@0@q@1@@A@",
        "no code @0 broken @0Z@ @ @x @12 tail",
        "@123@0E@x @AF@x @8F@x",
        "\xC4\xCD\xB0\x82 <&>\"",
        "@@@@@0@@",
        "split at the end @0",
    };
    // And texts made of the characters codes are made of, from a fixed seed.
    unsigned seed = 7;
    const std::string alphabet = "@0123456789ABCDEFaz \xC4|%~$^`#";
    for (int i = 0; i < 200; ++i) {
        std::string text;
        for (int n = int((seed = seed * 1103515245u + 12345u) >> 16) % 40; n > 0; --n)
            text += alphabet[((seed = seed * 1103515245u + 12345u) >> 16) % alphabet.size()];
        if (!text.empty()) texts.push_back(text);  // no bytes: no message, no form
    }
    for (const auto& text : texts) {
        SetUp();
        PrintString(text);
        std::string ansi = WithoutCodeGuards(RenderMessage(text, MessageFormat::Ansi));
        ASSERT_GE(ansi.size(), 4u);
        EXPECT_EQ(FakeSerial().Sent, ansi.substr(0, ansi.size() - 4)) << text;
    }
}
