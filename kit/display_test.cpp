#include "kit/display.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "kit/kit.h"
#include "testing/fakes.h"

namespace {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override { InstallRemoteCaller(); }
    bool Show(const std::string& bytes) {
        return DisplayBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::string Row(int r) {
        std::string t = ScreenRowText(r);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }
};

TEST_F(DisplayTest, PercentEscapes) {
    struct Case {
        const char* Name;
        std::string File;
        std::string Sent;
        std::string Shown;
        uint8_t Attr;
    } cases[] = {
        {"CLS", "junk%CLSText", "junk\x0cText", "Text", 0x07},
        {"yellow on blue", "%141word", "\x1b[0;1;33;44mword", "word", 0x1E},
        {"at the end of a line", "a%\r\nb", "a\x1b[0;30m\r\nb", "a", 0x00},
        {"a nine and letters", "%9abc", "\x1b[0;30mc", "c", 0x00},
        {"@ is ordinary", "@0E@", "@0E@", "@0E@", 0x07},
        {"ANSI goes through", "\x1b[2Jx", "\x1b[2Jx", "x", 0x07},
        {"byte 26 ends the text",
         "ab\x1a"
         "cd",
         "ab", "ab", 0x07},
        {"an empty file", "", "", "", 0x07},
        {"an LF is read into the escape", "%0\n7x", "\x1b[0;30;47mx", "x", 0x70},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_TRUE(Show(c.File)) << c.Name;
        EXPECT_EQ(FakeSerial().Sent, c.Sent) << c.Name;
        EXPECT_EQ(Row(1), c.Shown) << c.Name;
        EXPECT_EQ(TextAttribute(), c.Attr) << c.Name;
    }
}

TEST_F(DisplayTest, NoGraphicsSendsTheWordAlone) {
    Kit().GraphicsMode = "";
    Show("%141word");
    EXPECT_EQ(FakeSerial().Sent, "word");
    EXPECT_EQ(TextAttribute(), 0x1E);
}

TEST_F(DisplayTest, AKeyStopsItAfterTheCurrentCharacterAndIsDropped) {
    ConsolePushKey('k');
    EXPECT_FALSE(Show("abcdef"));
    EXPECT_EQ(FakeSerial().Sent, "a");
    EXPECT_FALSE(KeyWaiting());

    SetUp();
    FakeSerial().Incoming.push_back('x');
    EXPECT_FALSE(Show("abcdef"));
    EXPECT_EQ(FakeSerial().Sent, "a");
    EXPECT_TRUE(FakeSerial().Incoming.empty());
}

// The LF or NUL that ends an Enter is no key: the BBS took the CR that
// chose the door, and its partner may reach the door during the display.
TEST_F(DisplayTest, TheEndOfAnEnterDoesNotStopIt) {
    struct Case {
        const char* Name;
        std::string Waiting;
        bool Whole;
    } cases[] = {
        {"an LF before any character of the call", "\n", true},
        {"a NUL before any character of the call", std::string(1, '\0'), true},
        {"a key", "x", false},
        {"a second LF", "\n\n", false},
        {"a CR", "\r", false},
    };
    for (const auto& c : cases) {
        SetUp();
        for (char b : c.Waiting) FakeSerial().Incoming.push_back(uint8_t(b));
        EXPECT_EQ(Show("abcdef"), c.Whole) << c.Name;
        EXPECT_EQ(FakeSerial().Sent, c.Whole ? "abcdef" : "a") << c.Name;
    }
}

TEST_F(DisplayTest, AMissingFileEndsWithTheReport) {
    ScratchFolder folder;
    try {
        DisplayFile("MLOGON.ASC");
        FAIL();
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Code, 2);
    }
    EXPECT_EQ(FakeSerial().Sent, "");
}

TEST_F(DisplayTest, ALargeFileIsShownWhole) {
    ScratchFolder folder;
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += "\x1b[1;3" + std::to_string(i % 8) + "mline %070" + std::to_string(i) + "\r\n";
    folder.Write("mlogon.asc", big);
    DisplayFile("MLOGON.ASC");
    EXPECT_EQ(FakeSerial().Sent.size(),
              big.size() - 5000 * 4 + 5000 * std::string("\x1b[0;37m").size());
}

}  // namespace
