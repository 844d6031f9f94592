#include "kit/keys.h"

#include <gtest/gtest.h>

#include <vector>

#include "console/console.h"
#include "kit/kit.h"
#include "platform/clock.h"
#include "testing/fakes.h"

namespace {

uint8_t WaitTypingKeyEchoAll() {
    return WaitTypingKeyEcho();
}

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
    FakeSerial().Incoming.push_back('b');
    Script({Caller("c")});
    EXPECT_EQ(WaitKey(), 'c');
    EXPECT_EQ(FakeSerial().Purges, 1);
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
        EXPECT_EQ(FakeSerial().Sent, c.Sent) << c.Name;
    }
    // The scan code of F1 is still waiting after the wait.
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), 59);
}

TEST_F(KeysTest, BothSidesInOnePassReturnTheCallersKey) {
    Script({LocalAndCaller("l", "c")});
    EXPECT_EQ(WaitKeyEcho(), 'c');
    EXPECT_EQ(FakeSerial().Sent, "lc") << "both are echoed";
}

// A local extended key read in the same pass as a caller's key is answered
// first, whole; the caller's key waits for the next pass.
TEST_F(KeysTest, ASysopsExtendedKeyIsNeverLostToTheCaller) {
    for (auto wait : {WaitKey, WaitKeyEcho, WaitTypingKeyEchoAll}) {
        SetUp();
        Script({ScriptEvent{ScriptEvent::LocalExtended, std::string(1, char(25)), "c"}});
        EXPECT_EQ(wait(), 0);
        EXPECT_EQ(ReadKey(), 25) << "its scan code follows";
        if (wait == WaitTypingKeyEchoAll) {
            EXPECT_EQ(wait(), 'c') << "and the caller's key is kept";
        }
    }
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

// What the idle warning was shown with, and when.
struct Warning {
    IdleWait Where;
    int Seconds;
    int64_t AtMs;
};
std::vector<Warning> Warnings;
void RecordWarning(IdleWait where, int seconds) {
    Warnings.push_back({where, seconds, ClockMonotonicMs()});
}

class IdleTest : public KeysTest {
protected:
    void SetUp() override {
        KeysTest::SetUp();
        Warnings.clear();
        SetIdleWarning(RecordWarning);
    }
    // Runs waits until one ends the call; the time it ended at.
    int64_t EndOfCall(uint8_t (*wait)()) {
        for (int i = 0; i < 50; ++i) AddScript(Quiet());
        EXPECT_EQ(HaltCode(wait), 10);
        return ClockMonotonicMs();
    }
};

TEST_F(IdleTest, WarnedAMinuteBeforeAndEndedAtTheLimit) {
    struct Case {
        int Minutes;
        int64_t WarnMs, EndMs;
        int Seconds;
    } cases[] = {{5, 240000, 300000, 60}, {2, 60000, 120000, 60}, {1, 30000, 60000, 30}};
    for (const auto& c : cases) {
        SetUp();
        Kit().IdleMinutes = uint16_t(c.Minutes);
        int64_t start = ClockMonotonicMs();
        EXPECT_EQ(EndOfCall(WaitKey) - start, c.EndMs) << c.Minutes;
        ASSERT_EQ(Warnings.size(), 1u) << c.Minutes;
        EXPECT_EQ(Warnings[0].AtMs - start, c.WarnMs) << c.Minutes;
        EXPECT_EQ(Warnings[0].Seconds, c.Seconds) << c.Minutes;
        EXPECT_EQ(Warnings[0].Where, IdleWait::Prompt);
    }
}

TEST_F(IdleTest, AKeyFromTheCallerStartsTheCountAgain) {
    Kit().IdleMinutes = 2;
    int64_t start = ClockMonotonicMs();
    Script({Quiet(), Caller("k")});  // to the warning, then a key
    EXPECT_EQ(WaitTypingKeyEcho(), 'k');
    ASSERT_EQ(Warnings.size(), 1u);
    EXPECT_EQ(Warnings[0].Where, IdleWait::Typing);
    int64_t keyAt = ClockMonotonicMs();
    EXPECT_EQ(EndOfCall(WaitKey) - keyAt, 120000) << "two whole minutes from the key";
    EXPECT_EQ(Warnings.size(), 2u) << "and a second warning";
    EXPECT_GT(keyAt, start);
}

TEST_F(IdleTest, OnARemoteCallTheSysopsKeysAreNoCallersKeys) {
    Kit().IdleMinutes = 2;
    int64_t start = ClockMonotonicMs();
    Script({Quiet(), Local("s")});
    EXPECT_EQ(WaitKey(), 's');
    EXPECT_EQ(EndOfCall(WaitKey) - start, 120000);

    SetUp();
    Kit().IdleMinutes = 2;
    Kit().ComPort = 0;
    Kit().RemoteMode = false;
    Script({Quiet(), Local("s")});
    EXPECT_EQ(WaitKey(), 's');
    int64_t keyAt = ClockMonotonicMs();
    EXPECT_EQ(EndOfCall(WaitKey) - keyAt, 120000) << "on a local call the keyboard is the caller";
}

TEST_F(KeysTest, WithoutAnIdleLimitAQuietCallerWaitsForTheMinutes) {
    Kit().MinutesLeft = 3;
    for (int i = 0; i < 10; ++i) AddScript(Quiet());
    EXPECT_EQ(HaltCode(WaitKey), 10);
    EXPECT_EQ(Kit().MinutesLeft, 0);
}

TEST_F(KeysTest, LostCarrierEndsTheWait) {
    Script({HangUp()});
    EXPECT_EQ(HaltCode(WaitKeyEcho), 10);
    EXPECT_EQ(FakeSerial().Sent, "");
}

TEST_F(KeysTest, LocalCallWaitsOnTheKeyboardAndStillCountsMinutes) {
    Kit().ComPort = 0;
    Kit().RemoteMode = false;
    FakeSerial().Carrier = false;  // no line: never looked at
    Script({MinutePasses(), Local("q")});
    EXPECT_EQ(WaitKey(), 'q');
    EXPECT_EQ(Kit().MinutesLeft, 29);
    EXPECT_EQ(FakeSerial().Calls, 0);
}

TEST_F(KeysTest, TypingWaitKeepsTypeAheadAndJoinsCrLf) {
    Script({Caller("ab\r\ncd\n")});
    std::string keys;
    for (int i = 0; i < 6; ++i) keys.push_back(char(WaitTypingKeyEcho()));
    EXPECT_EQ(keys, "ab\rcd\n");
    EXPECT_EQ(FakeSerial().Purges, 0);
    EXPECT_EQ(FakeSerial().Sent, "ab\rcd\n");
}

TEST_F(KeysTest, TypingWaitTakesNoNulFromTheCaller) {
    Script({Caller(std::string("\0x", 2))});
    EXPECT_EQ(WaitTypingKeyEcho(), 'x');
    EXPECT_EQ(FakeSerial().Sent, "x");
}

}  // namespace
