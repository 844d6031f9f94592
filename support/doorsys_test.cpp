#include "support/doorsys.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>

#include <string>
#include <vector>

#include "testing/fakes.h"

namespace {

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// The lines a typical BBS writes; speeds and minutes as Linux BBSes give them.
std::vector<std::string> Lines(const std::string& port = "COM1:",
                               const std::string& speed = "38400",
                               const std::string& minutes = "256", size_t count = 52) {
    std::vector<std::string> l = {port,
                                  speed,
                                  "8",
                                  "1",
                                  "19200",
                                  "Y",
                                  "N",
                                  "Y",
                                  "Y",
                                  "Sam Sysop",
                                  "Testville, XX",
                                  "555-0100",
                                  "555-0101",
                                  "hunter2",
                                  "110",
                                  "42",
                                  "12/22/26",
                                  "15360",
                                  minutes,
                                  "GR",
                                  "24",
                                  "N",
                                  "1,2",
                                  "12",
                                  "12/31/99",
                                  "7",
                                  "Z",
                                  "3",
                                  "4",
                                  "100",
                                  "9999"};
    while (l.size() < count) l.push_back("extra");
    l.resize(count);
    return l;
}

DropFileInfo Parse(const std::string& bytes, int* err = nullptr) {
    DropFileInfo info;
    int e = ParseDoorSys(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info);
    if (err) *err = e;
    return info;
}

TEST(DoorSys, LineEndsOfRealDropFiles) {
    struct Case {
        const char* Name;
        std::string Bytes;
        const char* Port;
        unsigned Speed;
        unsigned Minutes;
    } cases[] = {
        {"CR LF, 31 lines", Join(Lines("COM1:", "38400", "256", 31), "\r\n"), "COM1:", 38400, 256},
        {"LF only, 52 lines", Join(Lines("COM1:", "57600", "32699", 52), "\n"), "COM1:", 57600,
         32699},
        {"LF only, port without colon", Join(Lines("COM1", "38400", "256", 31), "\n"), "COM1",
         38400, 256},
        {"CR only", Join(Lines("COM2:", "2400", "60", 31), "\r"), "COM2:", 2400, 60},
        {"hexadecimal minutes", Join(Lines("COM1:", "9600", "$3C", 31), "\r\n"), "COM1:", 9600, 60},
        {"negative minutes are none", Join(Lines("COM1:", "9600", "-5", 31), "\r\n"), "COM1:", 9600,
         0},
        {"minutes past the field", Join(Lines("COM1:", "9600", "70000", 31), "\r\n"), "COM1:", 9600,
         65535},
    };
    for (const auto& c : cases) {
        DropFileInfo info = Parse(c.Bytes);
        EXPECT_EQ(info.ComPortName, c.Port) << c.Name;
        EXPECT_EQ(info.BaudRate, c.Speed) << c.Name;
        EXPECT_EQ(info.MinutesRemaining, c.Minutes) << c.Name;
        EXPECT_EQ(info.UserName, "Sam Sysop") << c.Name;
        EXPECT_EQ(info.GraphicsCode, "GR") << c.Name;
        EXPECT_EQ(info.CallerPassword, "hunter2") << c.Name;
        EXPECT_EQ(info.DailyDownloadLimitK, 9999) << c.Name;
    }
}

TEST(DoorSys, FieldsKeepTheirWidthAndKind) {
    auto l = Lines();
    l[0] = "COM1:extra";
    l[4] = "19200";
    l[9] = std::string(40, 'n');
    l[23] = "12";
    DropFileInfo info = Parse(Join(l, "\r\n"));
    EXPECT_EQ(info.ComPortName, "COM1:");
    EXPECT_EQ(info.DteRate, "19");
    EXPECT_EQ(info.UserName.Size(), 36);
    EXPECT_EQ(info.ExitConference, '1');
    EXPECT_EQ(info.ExpirationDate, "12/31/99");
}

TEST(DoorSys, NumbersAndTheirErrors) {
    struct Case {
        const char* Name;
        std::string Speed;
        int Error;
        unsigned Value;
    } cases[] = {
        {"a number and more text", "2400 baud", 0, 2400},
        {"starts with a letter", "X2400", 106, 0},
        {"sign", "+300", 0, 300},
        {"out of 32 bits", "99999999999", 106, 0},
        {"low 16 bits kept", "65537", 0, 1},
        {"hexadecimal", "$960", 0, 2400},
        {"a lone sign", "-", 106, 0},
    };
    for (const auto& c : cases) {
        auto l = Lines();
        l[1] = c.Speed;
        int err;
        DropFileInfo info = Parse(Join(l, "\r\n"), &err);
        EXPECT_EQ(err, c.Error) << c.Name;
        if (!err) {
            EXPECT_EQ(info.BaudRate, c.Value) << c.Name;
        }
    }
}

TEST(DoorSys, ShortAndOddFiles) {
    DropFileInfo twenty = Parse(Join(Lines("COM1:", "2400", "30", 20), "\r\n"));
    EXPECT_EQ(twenty.GraphicsCode, "GR");
    EXPECT_EQ(twenty.PageLength, 0);
    EXPECT_EQ(twenty.ExpertMode, 26);
    EXPECT_EQ(twenty.Conferences, "");

    // An empty number line takes the next line's number; later fields shift.
    auto l = Lines();
    l[1] = "";
    DropFileInfo shifted = Parse(Join(l, "\r\n"));
    EXPECT_EQ(shifted.BaudRate, 8);

    // An empty character line yields CR and its skip takes the next line too.
    l = Lines();
    l[2] = "";
    DropFileInfo character = Parse(Join(l, "\r\n"));
    EXPECT_EQ(character.DropDataBits, '\r');

    // Byte 26 ends the data.
    DropFileInfo cut = Parse(
        "COM1:\r\n2400\r\n\x1a"
        "8\r\n1\r\n");
    EXPECT_EQ(cut.BaudRate, 2400);
    EXPECT_EQ(cut.DropDataBits, 26);
    EXPECT_EQ(cut.NodeNumber, 0);

    DropFileInfo empty = Parse("");
    EXPECT_EQ(empty.ComPortName, "");
    EXPECT_EQ(empty.ScreenDisplay, 26);
}

TEST(DoorSys, AMissingFileEndsWithTheReport) {
    InstallFakes();
    ScratchFolder folder;
    try {
        ReadDoorSys("DOOR.SYS");
        FAIL() << "no halt";
    } catch (const HaltException& e) {
        EXPECT_EQ(e.Code, 2);
    }
    EXPECT_EQ(ScreenRowText(1).substr(0, 38), "Runtime error 002 at opening DOOR.SYS.");
}

TEST(DoorSys, FoundWhateverTheCaseOfItsName) {
    InstallFakes();
    ScratchFolder folder;
    folder.Write("door.sys", Join(Lines(), "\n"));
    ReadDoorSys("DOOR.SYS");
    EXPECT_EQ(DropInfo().BaudRate, 38400);
}

std::string FileOf(const std::string& relative) {
    const char* root = std::getenv("TARNWICK_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/testing/dropfiles/" + relative,
                     std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// DOOR32.SYS as each BBS's own writer lays it out.
TEST(Door32Sys, AsTheBbsesWriteIt) {
    struct Case {
        const char* File;
        int CommType, Handle;
        unsigned Speed, Minutes;
        const char* Graphics;
    } cases[] = {
        {"synchronet/DOOR32.SYS", 2, 12, 38400, 45, "GR"},
        {"synchronet/stdio-mode/DOOR32.SYS", 0, -1, 38400, 45, "GR"},
        {"enigma/door32.sys", 2, -1, 65535, 546, "GR"},  // 115200: capped, never wrapped
        {"wwiv/door32.sys", 0, 5, 38400, 2640, "GR"},    // seconds in the minutes line
        {"magicka/door32.sys", 2, 4, 38400, 45, "GR"},
        {"maximus-ng/door32.sys", 2, 5, 38400, 45, "GR"},  // the emulation as a word
    };
    for (const auto& c : cases) {
        std::string bytes = FileOf(c.File);
        ASSERT_FALSE(bytes.empty()) << c.File;
        DropFileInfo info;
        EXPECT_EQ(
            ParseDoor32Sys(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info), 0)
            << c.File;
        EXPECT_EQ(info.CommType, c.CommType) << c.File;
        EXPECT_EQ(info.CommHandle, c.Handle) << c.File;
        EXPECT_EQ(info.BaudRate, c.Speed) << c.File;
        EXPECT_EQ(info.MinutesRemaining, c.Minutes) << c.File;
        EXPECT_EQ(info.UserName, "Jane Caller") << c.File;
        EXPECT_EQ(info.GraphicsCode, c.Graphics) << c.File;
        EXPECT_EQ(info.ComPortName, c.CommType == 0 ? "COM0:" : "COM1:") << c.File;
        EXPECT_EQ(info.NodeNumber, 2) << c.File;
    }
}

TEST(Door32Sys, EmulationsShortFilesAndBadNumbers) {
    auto parse = [](const std::string& text, int* err) {
        DropFileInfo info;
        *err = ParseDoor32Sys(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &info);
        return info;
    };
    const std::string head = "2\n5\n38400\nBBS\n1\nJane\nJ\n10\n30\n";
    struct Case {
        std::string Emulation;
        const char* Graphics;
    } emulations[] = {{"0", "NG"},     {"1", "GR"},    {"3", "GR"},      {"ASCII", "NG"},
                      {"ascii", "NG"}, {"ANSI", "GR"}, {"AVATAR", "GR"}, {"", "NG"}};
    for (const auto& e : emulations) {
        int err = -1;
        DropFileInfo info = parse(head + e.Emulation + "\n2\n", &err);
        EXPECT_EQ(err, 0) << e.Emulation;
        EXPECT_EQ(info.GraphicsCode, e.Graphics) << "emulation " << e.Emulation;
    }
    int err = -1;
    DropFileInfo info = parse("2\r\n7\r\n", &err);
    EXPECT_EQ(err, 0) << "a short file is no error";
    EXPECT_EQ(info.CommHandle, 7);
    EXPECT_EQ(info.MinutesRemaining, 0);
    parse("2\nseven\n", &err);
    EXPECT_EQ(err, 106) << "a handle that is no number";
    parse(head.substr(0, head.size() - 3) + "lots\n", &err);
    EXPECT_EQ(err, 106) << "minutes that are no number";
}

// DORINFOn.DEF as each BBS's own writer lays it out: CR LF or LF, names in
// any case, the whole name on one line or on two, the speed with its framing
// or alone, numbers between spaces.
TEST(Dorinfo, AsTheBbsesWriteIt) {
    struct Case {
        const char* File;
        const char* User;
        const char* Port;
        unsigned Speed, Minutes;
        const char* Graphics;
    } cases[] = {
        {"enigma/DORINFO2.DEF", "Jane Jane", "COM1", 57600, 546,
         "GR"},  // the board writes the first name twice
        {"magicka/dorinfo1.def", "Jane Caller", "COM1", 38400, 45, "GR"},
        {"maximus-ng/Dorinfo1.Def", "JANE CALLER", "COM5", 38400, 45, "GR"},
        {"maximus-ng/local/Dorinfo1.Def", "JANE CALLER", "COM0", 38400, 45, "GR"},
        {"synchronet/DORINFO2.DEF", "JANE CALLER", "COM1", 38400, 45, "GR"},
        {"wwiv/dorinfo1.def", "JANE CALLER", "COM1", 38400, 44,
         "GR"},  // the whole name on the first line
        {"wwiv/local/dorinfo1.def", "JANE CALLER", "COM0", 0, 60, "GR"},
    };
    for (const auto& c : cases) {
        std::string bytes = FileOf(c.File);
        ASSERT_FALSE(bytes.empty()) << c.File;
        DropFileInfo info;
        EXPECT_EQ(ParseDorinfo(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info),
                  0)
            << c.File;
        EXPECT_EQ(info.UserName, c.User) << c.File;
        EXPECT_EQ(info.ComPortName, c.Port) << c.File;
        EXPECT_EQ(info.BaudRate, c.Speed) << c.File;
        EXPECT_EQ(info.MinutesRemaining, c.Minutes) << c.File;
        EXPECT_EQ(info.GraphicsCode, c.Graphics) << c.File;
    }
}

TEST(Dorinfo, GraphicsShortFilesAndBadNumbers) {
    auto parse = [](const std::string& text, int* err) {
        DropFileInfo info;
        *err = ParseDorinfo(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &info);
        return info;
    };
    const std::string head = "BBS\nSam\nSysop\nCOM1\n 2400 BAUD,N,8,1\n0\n Jane \nCaller\nHere\n";
    struct Case {
        std::string Graphics, Code;
    } graphics[] = {{"0", "NG"}, {"1", "GR"}, {"2", "GR"}, {" 1 ", "GR"}};
    for (const auto& g : graphics) {
        int err = -1;
        DropFileInfo info = parse(head + g.Graphics + "\n10\n 30 \n", &err);
        EXPECT_EQ(err, 0) << g.Graphics;
        EXPECT_EQ(info.GraphicsCode, g.Code) << g.Graphics;
        EXPECT_EQ(info.BaudRate, 2400) << g.Graphics;
        EXPECT_EQ(info.MinutesRemaining, 30) << g.Graphics;
        EXPECT_EQ(info.UserName, "Jane Caller") << "trimmed, then joined";
    }
    int err = -1;
    parse(head + "1\n10\nlots\n", &err);
    EXPECT_EQ(err, 106) << "minutes that are no number";
    parse("BBS\nSam\n", &err);
    EXPECT_EQ(err, 106) << "a file that ends before its minutes";
    parse(head +
              "1\n10\n30\n\x1a"
              "garbage",
          &err);
    EXPECT_EQ(err, 0) << "byte 26 ends it";
}

}  // namespace

namespace {

// A name's controls never reach a terminal: they are left out where the drop
// file is read, in every kind of file, before the name's width counts.
TEST(DropFileNames, ControlsAreLeftOutBeforeTheWidthCounts) {
    struct Case {
        const char* Name;
        std::string Given, Read;
    } cases[] = {
        {"a clear and a title", "Jane\x1b[2J\x1b]0;pwn\x07 Caller", "Jane[2J]0;pwn Caller"},
        {"a NUL that would cut the row", std::string("Ja\0ne", 5), "Jane"},
        {"DEL and a tab", "Jane\x7f\tCaller", "JaneCaller"},
        {"code page 437 letters stay", "J\x84rg \x99zt\xfc", "J\x84rg \x99zt\xfc"},
        {"forty controls, then the name", std::string(40, '\x1b') + "Jane", "Jane"},
    };
    auto parseWith = [](int (*parse)(const uint8_t*, size_t, DropFileInfo*),
                        const std::string& bytes) {
        DropFileInfo info;
        EXPECT_EQ(parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &info), 0);
        return std::string(info.UserName.View());
    };
    for (const auto& c : cases) {
        auto doorSys = Lines();
        doorSys[9] = c.Given;
        EXPECT_EQ(parseWith(ParseDoorSys, Join(doorSys, "\r\n")), c.Read) << "DOOR.SYS, " << c.Name;
        std::string door32 = "2\n5\n38400\nBBS\n1\n" + c.Given + "\nalias\n10\n30\nANSI\n2\n";
        EXPECT_EQ(parseWith(ParseDoor32Sys, door32), c.Read) << "DOOR32.SYS, " << c.Name;
        std::string dorinfo =
            "BBS\nSam\nSysop\nCOM1\n2400\n0\n" + c.Given + "\n\nHere\n1\n10\n30\n";
        EXPECT_EQ(parseWith(ParseDorinfo, dorinfo), c.Read) << "DORINFOn.DEF, " << c.Name;
    }
}

}  // namespace

namespace {

// Every drop file the boards write, read by its lines alone, is of the
// layout its name says.
TEST(DropLayouts, ByTheLinesAsByTheName) {
    struct Case {
        const char* File;
        DropLayout Layout;
    } cases[] = {
        {"enigma/DOOR.SYS", DropLayout::DoorSys},
        {"enigma/door32.sys", DropLayout::Door32Sys},
        {"enigma/DORINFO2.DEF", DropLayout::Dorinfo},
        {"magicka/door.sys", DropLayout::DoorSys},
        {"magicka/door32.sys", DropLayout::Door32Sys},
        {"magicka/dorinfo1.def", DropLayout::Dorinfo},
        {"maximus-ng/door32.sys", DropLayout::Door32Sys},
        {"maximus-ng/Dorinfo1.Def", DropLayout::Dorinfo},
        {"synchronet/DOOR.SYS", DropLayout::DoorSys},
        {"synchronet/DOOR32.SYS", DropLayout::Door32Sys},
        {"synchronet/DORINFO2.DEF", DropLayout::Dorinfo},
        {"synchronet/stdio-mode/DOOR32.SYS", DropLayout::Door32Sys},
        {"wwiv/door.sys", DropLayout::DoorSys},
        {"wwiv/door32.sys", DropLayout::Door32Sys},
        {"wwiv/dorinfo1.def", DropLayout::Dorinfo},
    };
    for (const auto& c : cases) {
        std::string bytes = FileOf(c.File);
        ASSERT_FALSE(bytes.empty()) << c.File;
        EXPECT_EQ(DropLayoutOfContent(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                  c.Layout)
            << c.File;
    }
    EXPECT_EQ(DropLayoutOfContent(reinterpret_cast<const uint8_t*>("junk"), 4), DropLayout::DoorSys)
        << "what looks like none is read as a DOOR.SYS, as it always was";
}

}  // namespace
