#include "kit/lineinput.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "kit/kit.h"
#include "testing/fakes.h"

namespace {

class LineInputTest : public ::testing::Test {
protected:
    void SetUp() override { InstallRemoteCaller(); }
    // What went to the caller after the field was drawn.
    std::string Typed(int maxLength) {
        std::string field = "\x1b[0;1;33;44m" + std::string(size_t(maxLength), ' ') +
                            std::string(size_t(maxLength), '\b');
        std::string sent = FakeSerial().Sent;
        return sent.rfind(field, 0) == 0 ? sent.substr(field.size()) : sent;
    }
};

TEST_F(LineInputTest, AFullFieldTakesNoMoreKeys) {
    Script({Caller("123\r")});
    EXPECT_EQ(LineInput(2, 14, 1, ""), "12");
    EXPECT_EQ(Typed(2), "12\r\n");
}

TEST_F(LineInputTest, EchoAndStoreRules) {
    struct Case {
        const char* Name;
        ScriptEvent Keys;
        std::string Result;
        std::string Echo;
    } cases[] = {
        {"the caller's CR is echoed", Caller("ab\r"), "ab", "ab\r\r\n"},
        {"the local CR is not", Local("ab\r"), "ab", "ab\r\n"},
        {"caller controls are echoed but not stored",
         Caller("a\t\x1b"
                "b\r"),
         "ab", "a\tb\r\r\n"},
        {"a caller's NUL is no key", Caller(std::string("a\0b\r", 4)), "ab", "ab\r\r\n"},
        {"backspace over one character", Caller("ab\b\r"), "a", "ab\b \b\r\r\n"},
        {"backspace on an empty text", Caller("\b\r"), "", "\r\r\n"},
        {"DEL is backspace", Caller("ab\x7f\r"), "a", "ab\b \b\r\r\n"},
        {"a local cursor key counts as its scan code", Local(std::string("\0K\r", 3)), "K",
         "K\r\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        Script({c.Keys});
        EXPECT_EQ(LineInput(10, 14, 1, ""), c.Result) << c.Name;
        EXPECT_EQ(Typed(10), c.Echo) << c.Name;
    }
}

TEST_F(LineInputTest, ColourCodesCountNothingAndGoWholeOnBackspace) {
    Script({Caller("@0B@abc\b\b\b\b\r")});
    EXPECT_EQ(LineInput(75, 14, 0, ""), "");
    EXPECT_EQ(TextAttribute() & 0x0F, 0x0B) << "the colour stays";

    SetUp();
    Script({Caller("@cd@\b\r")});
    EXPECT_EQ(LineInput(75, 14, 0, ""), "");

    SetUp();
    // A code being typed counts as what it shows until it closes.
    Script({Caller("@0B@abcdef\r")});
    EXPECT_EQ(LineInput(5, 14, 0, ""), "@0B@abcde");
}

TEST_F(LineInputTest, InitialTextIsOfferedAndKept) {
    Script({Caller("\r")});
    EXPECT_EQ(LineInput(40, 5, 0, "C:\\WC30\\DISP\\HELLO3.BBS"), "C:\\WC30\\DISP\\HELLO3.BBS");
    SetUp();
    // Longer than the field: taken whole, full until it is back inside it.
    Script({Caller("x\bz\r")});
    EXPECT_EQ(LineInput(2, 14, 0, "abc"), "ab");
}

TEST_F(LineInputTest, KeysBeforeAndAfterArePurged) {
    FakeSerial().Incoming.push_back('z');
    Script({Caller("a\rleft over")});
    EXPECT_EQ(LineInput(10, 14, 0, ""), "a");
    EXPECT_TRUE(FakeSerial().Incoming.empty());
    EXPECT_EQ(FakeSerial().Purges, 2);
}

TEST_F(LineInputTest, SetupBuildCountsEveryCharacter) {
    Kit().SetupBuild = true;
    Kit().RemoteMode = false;
    Script({Local("@0E@x\b\r")});
    EXPECT_EQ(LineInput(4, 5, 0, ""), "@0E");
}

TEST_F(LineInputTest, LostCarrierEndsIt) {
    Script({Caller("ab"), HangUp()});
    try {
        LineInput(10, 14, 0, "");
        FAIL();
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Code, 10);
    }
}

}  // namespace
