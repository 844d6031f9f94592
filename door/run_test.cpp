#include <gtest/gtest.h>

#include "console/console.h"
#include "door/dropfile.h"
#include "testing/door_fixture.h"

namespace {

class StatusTest : public DoorTest {
protected:
    std::string Status(const std::string& name, uint8_t port, uint16_t speed,
                       const std::string& minutes) {
        DropInfo().UserName = name;
        DropInfo().BaudRate = speed;
        Kit().ComPort = port;
        Door().TimeLeftText = minutes;
        BuildStatusText();
        return std::string(StatusLine().View());
    }
};

TEST_F(StatusTest, StatusLineTexts) {
    struct Case {
        const char* Name;
        std::string User;
        uint8_t Port;
        uint16_t Speed;
        std::string Minutes;
        std::string Line;
    } cases[] = {
        {"a local call", "Sam", 0, 0, "60",
         " USER: Sam                            BAUD: LOCAL                      TL = 60"},
        {"300 and one space", "Sam", 1, 300, "60",
         " USER: Sam                            BAUD: 300                       TL = 60"},
        {"2400 and one space", "Sam", 1, 2400, "9",
         " USER: Sam                            BAUD: 2400                       TL = 9"},
        {"19200 without", "Sam", 1, 19200, "60",
         " USER: Sam                            BAUD: 19200                      TL = 60"},
        {"a long name is cut to 30", "Abcdefghijklmnopqrstuvwxyz12345", 1, 38400, "60",
         " USER: Abcdefghijklmnopqrstuvwxyz1234 BAUD: 38400                      TL = 60"},
        {"five-digit minutes stay on the line", "Sam", 1, 38400, "32699",
         " USER: Sam                            BAUD: 38400                    TL = 32699"},
    };
    for (const auto& c : cases) {
        std::string line = Status(c.User, c.Port, c.Speed, c.Minutes);
        EXPECT_EQ(line, c.Line) << c.Name;
        EXPECT_LE(line.size(), 79u) << c.Name;
        EXPECT_LE(DropInfo().UserName.Size(), 30) << "the author name is cut too";
    }
}

TEST_F(StatusTest, BannerLines) {
    std::string banner(BannerLine().View());
    ASSERT_EQ(banner.size(), 79u);
    EXPECT_EQ(banner.substr(1, 20), "Tarnwick v1.08 \xE0lpha");
    EXPECT_EQ(banner.substr(53), "ALT-C = CHAT  ALT-P = PUNT");
    std::string chat(ChatBannerLine().View());
    ASSERT_EQ(chat.size(), 79u);
    EXPECT_EQ(chat.substr(65), "CTRL-A = ABORT");
    EXPECT_EQ(chat.substr(0, 30), banner.substr(0, 30));
}

TEST_F(StatusTest, DrawStatusBarsLeavesTheCursorAndWhiteOnBlack) {
    Door().TimeLeftText = "60";
    BuildStatusText();
    SetWindow(1, 2, 80, 24);
    MoveCursor(12, 7);
    SetForeground(3);
    DrawStatusBars();
    EXPECT_EQ(CursorColumn(), 12);
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(TextAttribute(), 0x0F);
    EXPECT_EQ(ScreenAttrAt(2, 1), 0x78);
    EXPECT_EQ(ScreenAttrAt(2, 25), 0x78);
    EXPECT_EQ(ScreenRowText(25).substr(0, 7), " USER: ");
    EXPECT_EQ(FakeSerial().Sent, "") << "the bars are local only";
}

// In a folder, the drop file is DOOR32.SYS, else DOOR.SYS, else DORINFO1.DEF,
// else the DORINFOn.DEF of the lowest number; names in any case.
TEST(FindDropFile, TheOrderOfTheNamesInAFolder) {
    struct Case {
        std::vector<std::string> Files;
        std::string Chosen;
        DropFileKind Kind;
    } cases[] = {
        {{"DORINFO3.DEF", "dorinfo2.def", "DORINFOA.DEF"}, "dorinfo2.def", DropFileKind::Dorinfo},
        {{"DORINFO3.DEF", "DORINFOA.DEF"}, "DORINFO3.DEF", DropFileKind::Dorinfo},
        {{"DORINFO3.DEF", "Dorinfo1.Def", "DORINFO0.DEF"}, "Dorinfo1.Def", DropFileKind::Dorinfo},
        {{"DORINFO1.DEF", "door.sys"}, "door.sys", DropFileKind::DoorSys},
        {{"DORINFO1.DEF", "DOOR.SYS", "door32.sys"}, "door32.sys", DropFileKind::Door32Sys},
        {{"DORINFO12.DEF", "DORINFO.DEF"}, "", DropFileKind::DoorSys},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        for (const auto& name : c.Files) folder.Write(name, "x");
        DropFileChoice choice = FindDropFile(folder.Path().c_str());
        std::string got = choice.Missing ? "" : choice.Path.substr(choice.Path.rfind('/') + 1);
        EXPECT_EQ(got, c.Chosen) << c.Files.front();
        if (!choice.Missing) {
            EXPECT_EQ(choice.Kind, c.Kind) << c.Chosen;
        }
    }
}

}  // namespace
