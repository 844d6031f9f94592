#include "kit/fossil.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "kit/kit.h"
#include "testing/fakes.h"

namespace {

TEST(Fossil, LineParameterByte) {
    struct Case {
        uint16_t Speed;
        uint8_t Data;
        char Parity;
        uint8_t Stop;
        uint8_t Byte;
    } cases[] = {
        {2400, 8, 'N', 1, 0xA3},  {9600, 7, 'E', 1, 0xFA}, {38400, 8, 'N', 1, 0x23},
        {19200, 8, 'N', 2, 0x07}, {300, 7, 'O', 2, 0x4E},  {57600, 8, 'N', 1, 0x03},
        {110, 8, 'N', 1, 0x03},   {9600, 8, 'e', 1, 0xFB}, {9600, 8, 'M', 1, 0xE3},
        {9600, 9, 'N', 3, 0xE0},  {600, 5, 'o', 1, 0x68},  {1200, 6, 'N', 1, 0x81},
        {4800, 8, 'N', 1, 0xC3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineParameterByte(c.Speed, c.Data, c.Parity, c.Stop), c.Byte)
            << c.Speed << c.Parity;
}

TEST(Fossil, RemoteCallsReachTheDriver) {
    InstallFakes();
    Kit().ComPort = 1;
    Kit().RemoteMode = true;
    EXPECT_TRUE(FossilInit());
    SetLine(2400, 8, 'N', 1);
    SetLine(0, 8, 'N', 1);  // speed 0 leaves the port alone
    ASSERT_EQ(FakeSerial().LineBytes.size(), 1u);
    EXPECT_EQ(FakeSerial().LineBytes[0], 0xA3);
    SendString("hi\x1b");
    EXPECT_EQ(FakeSerial().Sent, "hi\x1b");
    FakeSerial().Incoming.push_back('k');
    EXPECT_TRUE(CharWaiting());
    EXPECT_EQ(ReceiveChar(), 'k');
    EXPECT_FALSE(CharWaiting());
    FakeSerial().AnswerInit = false;
    EXPECT_FALSE(FossilInit());
}

TEST(Fossil, LostCarrierEndsTheRunEvenWithACharacterWaiting) {
    InstallFakes();
    Kit().ComPort = 1;
    Kit().RemoteMode = true;
    FakeSerial().Incoming.push_back('k');
    FakeSerial().Carrier = false;
    try {
        CharWaiting();
        FAIL();
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Code, 10);
    }
}

TEST(Fossil, LocalCallMakesNoDriverCall) {
    InstallFakes();
    EXPECT_TRUE(FossilInit());
    EXPECT_TRUE(CarrierPresent());
    EXPECT_FALSE(CharWaiting());
    EXPECT_EQ(ReceiveChar(), 0);
    SendChar('x');
    SetLine(2400, 8, 'N', 1);
    ConsolePushKey('a');
    ConsolePushExtended(59);
    PurgeInput();
    EXPECT_FALSE(KeyWaiting()) << "both halves of an extended key are dropped";
    EXPECT_EQ(FakeSerial().Calls, 0);
}

}  // namespace
