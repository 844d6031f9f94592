#include "setup/configrecord.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cstddef>

#include "testing/fakes.h"

namespace {

TEST(ConfigRecord, LayoutByteForByte) {
    EXPECT_EQ(offsetof(ConfigRecord, BbsName), 256u);
    EXPECT_EQ(offsetof(ConfigRecord, MessageFilePath), 512u);
    EXPECT_EQ(offsetof(ConfigRecord, DataBits), 768u);
    EXPECT_EQ(offsetof(ConfigRecord, StopBits), 769u);
    EXPECT_EQ(offsetof(ConfigRecord, Parity), 770u);
    EXPECT_EQ(offsetof(ConfigRecord, LockedSpeedFlag), 771u);
    EXPECT_EQ(offsetof(ConfigRecord, LockedSpeed), 772u);
    EXPECT_EQ(offsetof(ConfigRecord, Reserved2), 773u);
}

TEST(ConfigRecord, LockedSpeedRoundTripsEveryOfferedRate) {
    for (uint16_t rate : LockedRates)
        EXPECT_EQ(LockedSpeedRate(LockedSpeedByte(rate)), rate) << rate;
    struct Case {
        long Typed;
        uint16_t Rate;
    } nearest[] = {{2300, 2400}, {57600, 38400}, {0, 300},
                   {-5, 300},    {14400, 9600},  {14401, 19200}};
    for (const auto& c : nearest)
        EXPECT_EQ(LockedSpeedRate(LockedSpeedByte(c.Typed)), c.Rate) << c.Typed;
    // Bytes that an older setup wrote: the low eight bits of the rate.
    struct Old {
        uint8_t Stored;
        uint16_t Rate;
    } old[] = {{44, 300}, {88, 600}, {176, 1200}, {96, 2400}, {192, 4800}, {128, 9600}, {0, 0}};
    for (const auto& c : old) EXPECT_EQ(LockedSpeedRate(c.Stored), c.Rate) << int(c.Stored);
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { InstallFakes(); }
    int Halted(void (*fn)()) {
        try {
            fn();
        } catch (const HaltException& e) {
            return e.Code;
        }
        return 0;
    }
    ScratchFolder Folder;
};

std::string Record(char fill) {
    std::string r(775, fill);
    r[256] = 4;
    r.replace(257, 4, "Test");
    return r;
}

TEST_F(ConfigFileTest, ReadAndWriteKeepEveryByte) {
    std::string bytes = Record('\x5a');
    Folder.Write("tarnwick.cfg", bytes + Record('\x11'));
    ConfigRecord record;
    ReadConfigRecord(&record);
    EXPECT_EQ(record.BbsName, "Test");
    WriteConfigRecord(record);
    EXPECT_EQ(Folder.Read("tarnwick.cfg"), bytes) << "one record, reserved bytes as read";
}

TEST_F(ConfigFileTest, Failures) {
    EXPECT_EQ(Halted([] {
                  ConfigRecord r;
                  ReadConfigRecord(&r);
              }),
              2);
    Folder.Write("TARNWICK.CFG", std::string(774, 'x'));
    EXPECT_EQ(Halted([] {
                  ConfigRecord r;
                  ReadConfigRecord(&r);
              }),
              100);
    Folder.Write("TARNWICK.CFG", Record('x'));
    chmod((Folder.Path() + "/TARNWICK.CFG").c_str(), 0444);
    EXPECT_EQ(Halted([] {
                  ConfigRecord r;
                  ReadConfigRecord(&r);
              }),
              5);
    EXPECT_EQ(Folder.Read("TARNWICK.CFG"), Record('x'));
}

}  // namespace
