#include "kit/keys.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "kit/kit.h"
#include "testing/fakes.h"

namespace {

class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallRemoteCaller();
        Kit().MinutesLeft = 30;
        Kit().LastMinute = 0;
    }
    int HaltCode(uint8_t (*wait)()) {
        try {
            wait();
        } catch (const HaltException& e) {
            return e.Code;
        }
        return -1;
    }
};

TEST_F(KeysTest, KeysTypedBeforeTheWaitAreDropped) {
    ConsolePushKey('a');
    Line().Incoming.push_back('b');
    Script({Caller("c")});
    EXPECT_EQ(WaitKey(), 'c');
    EXPECT_EQ(Line().Purges, 1);
}

TEST_F(KeysTest, EchoRules) {
    struct Case {
        const char* Name;
        ScriptEvent Event;
        uint8_t Key;
        std::string Sent;
    } cases[] = {
        {"caller letter", Caller("x"), 'x', "x"},
        {"caller backspace", Caller("\b"), 8, ""},
        {"caller NUL is echoed", Caller(std::string(1, '\0')), 0, std::string(1, '\0')},
        {"local letter", Local("y"), 'y', "y"},
        {"local backspace", Local("\b"), 8, ""},
        {"local extended key: NUL, not echoed", LocalScan(59), 0, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        Script({c.Event});
        EXPECT_EQ(WaitKeyEcho(), c.Key) << c.Name;
        EXPECT_EQ(Line().Sent, c.Sent) << c.Name;
    }
    // The scan code of F1 is still waiting after the wait.
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 59);
}

TEST_F(KeysTest, BothSidesInOnePassReturnTheCallersKey) {
    Script({LocalAndCaller("l", "c")});
    EXPECT_EQ(WaitKeyEcho(), 'c');
    EXPECT_EQ(Line().Sent, "lc") << "both are echoed";
}

TEST_F(KeysTest, MinutesCountDownByTheClocksMinute) {
    SetClockTime(12, 59, 30);
    Kit().LastMinute = 59;
    Script({MinutePasses(), Caller("k")});
    EXPECT_EQ(WaitKey(), 'k');
    EXPECT_EQ(Kit().MinutesLeft, 29);
    EXPECT_EQ(Kit().LastMinute, 0);
}

TEST_F(KeysTest, TheLastMinuteEndsTheRunEvenWithAKeyWaiting) {
    Kit().MinutesLeft = 1;
    SetClockTime(12, 0, 59);
    Script({MinutePasses()});
    AddScript(Caller("k"));
    EXPECT_EQ(HaltCode(WaitKey), 10);
}

TEST_F(KeysTest, NoMinutesLeftEndsTheFirstWaitEvenWithAKeyWaiting) {
    Kit().MinutesLeft = 0;
    Script({Caller("k")});
    EXPECT_EQ(HaltCode(WaitKey), 10);
}

TEST_F(KeysTest, LostCarrierEndsTheWait) {
    Script({HangUp()});
    EXPECT_EQ(HaltCode(WaitKeyEcho), 10);
    EXPECT_EQ(Line().Sent, "");
}

TEST_F(KeysTest, LocalCallWaitsOnTheKeyboardAndStillCountsMinutes) {
    Kit().ComPort = 0;
    Kit().RemoteMode = false;
    Line().Carrier = false;  // no line: never looked at
    Script({MinutePasses(), Local("q")});
    EXPECT_EQ(WaitKey(), 'q');
    EXPECT_EQ(Kit().MinutesLeft, 29);
    EXPECT_EQ(Line().Calls, 0);
}

TEST_F(KeysTest, TypingWaitKeepsTypeAheadAndJoinsCrLf) {
    Script({Caller("ab\r\ncd\n")});
    std::string keys;
    for (int i = 0; i < 6; ++i) keys.push_back(char(WaitTypingKeyEcho()));
    EXPECT_EQ(keys, "ab\rcd\n");
    EXPECT_EQ(Line().Purges, 0);
    EXPECT_EQ(Line().Sent, "ab\rcd\n");
}

TEST_F(KeysTest, TypingWaitTakesNoNulFromTheCaller) {
    Script({Caller(std::string("\0x", 2))});
    EXPECT_EQ(WaitTypingKeyEcho(), 'x');
    EXPECT_EQ(Line().Sent, "x");
}

}  // namespace
