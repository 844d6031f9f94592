#include "setup/setupoptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The options point into the words of the command line: they are kept for
// the whole test.
SetupOptionsResult Parse(std::vector<std::string> words, SetupOptions* options,
                         std::string* error = nullptr) {
    static std::vector<std::vector<std::string>> kept;
    kept.push_back(std::move(words));
    std::vector<std::string>& args = kept.back();
    args.insert(args.begin(), "tarnwick-setup");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    char text[200] = "";
    SetupOptionsResult r =
        ParseSetupOptions(int(args.size()), argv.data(), options, text, sizeof text);
    if (error) *error = text;
    return r;
}

std::string Bytes(const ConfigRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// A record whose every byte is set to something, so that a byte changed by
// mistake shows.
ConfigRecord Hostile() {
    ConfigRecord r;
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (int i = 0; i < ConfigRecordSize; ++i) bytes[i] = uint8_t(i * 7 + 3);
    return r;
}

TEST(SetupOptions, CommandLines) {
    SetupOptions o;
    std::string error;
    EXPECT_EQ(Parse({}, &o), SetupOptionsResult::Dialogue);
    EXPECT_EQ(Parse({"--home", "/srv/door"}, &o), SetupOptionsResult::Dialogue)
        << "a folder for the dialogue";
    EXPECT_STREQ(o.Home, "/srv/door");
    EXPECT_EQ(Parse({"--bbs-name=Harbor Light", "--print"}, &o), SetupOptionsResult::Apply);
    EXPECT_STREQ(o.BbsName, "Harbor Light");
    EXPECT_TRUE(o.Print);
    EXPECT_EQ(Parse({"--help"}, &o), SetupOptionsResult::Help);
    EXPECT_EQ(Parse({"--parity"}, &o, &error), SetupOptionsResult::Error);
    EXPECT_NE(error.find("needs a value"), std::string::npos) << error;
    EXPECT_EQ(Parse({"--colour", "red"}, &o, &error), SetupOptionsResult::Error);
    EXPECT_NE(error.find("unknown option '--colour'"), std::string::npos) << error;
    EXPECT_EQ(Parse({"NEW.CFG"}, &o, &error), SetupOptionsResult::Error);
}

// Each field alone changes its own bytes; a value that cannot be stored
// changes nothing at all, even when another option before it was good.
TEST(SetupOptions, OnlyTheFieldsGivenChange) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool Ok;
        int From, To;  // the bytes that may change, [From, To)
    } cases[] = {
        {"message file", {"--message-file", "/srv/bbs/HELLO3.BBS"}, true, 512, 532},
        {"BBS name in UTF-8", {"--bbs-name", "Caf\u00e9"}, true, 256, 261},
        {"data bits", {"--data-bits", "7"}, true, 768, 769},
        {"stop bits", {"--stop-bits", "2"}, true, 769, 770},
        {"parity in small letters", {"--parity", "e"}, true, 770, 771},
        {"locked", {"--locked-speed", "19200"}, true, 771, 773},
        {"not locked", {"--locked-speed", "no"}, true, 771, 772},
        {"data bits 9", {"--data-bits", "9"}, false, 0, 0},
        {"data bits as a word", {"--data-bits", "eight"}, false, 0, 0},
        {"stop bits 3", {"--stop-bits", "3"}, false, 0, 0},
        {"parity M", {"--parity", "M"}, false, 0, 0},
        {"parity of two letters", {"--parity", "NE"}, false, 0, 0},
        {"a rate not offered", {"--locked-speed", "57600"}, false, 0, 0},
        {"a good field and a bad one", {"--bbs-name", "Fine", "--data-bits", "4"}, false, 0, 0},
        {"a character without code page 437", {"--bbs-name", "\u4e2d"}, false, 0, 0},
        {"256 characters", {"--message-file", std::string(256, 'p')}, false, 0, 0},
    };
    for (const auto& c : cases) {
        SetupOptions o;
        Parse(c.Args, &o);
        ConfigRecord r = Hostile();
        std::string before = Bytes(r);
        char error[200] = "";
        EXPECT_EQ(ApplySetupOptions(o, &r, error, sizeof error), c.Ok) << c.Name << ": " << error;
        std::string after = Bytes(r);
        if (!c.Ok) {
            EXPECT_EQ(after, before) << c.Name;
            EXPECT_NE(error[0], '\0') << c.Name << ": a reason";
            continue;
        }
        for (int i = 0; i < ConfigRecordSize; ++i) {
            if (i < c.From || i >= c.To) {
                EXPECT_EQ(after[size_t(i)], before[size_t(i)]) << c.Name << ", byte " << i;
            }
        }
    }
    SetupOptions o;
    Parse({"--bbs-name", "Caf\u00e9", "--message-file", std::string(255, 'p'), "--locked-speed",
           "19200"},
          &o);
    ConfigRecord r = Hostile();
    char error[200];
    ASSERT_TRUE(ApplySetupOptions(o, &r, error, sizeof error)) << error;
    EXPECT_EQ(r.BbsName, "Caf\x82");
    EXPECT_EQ(r.MessageFilePath.Size(), 255) << "a 255-character path kept whole";
    EXPECT_EQ(r.LockedSpeedFlag, 1);
    EXPECT_EQ(LockedSpeedRate(r.LockedSpeed), 19200);
}

// What --print writes, given back as options, makes the same record.
TEST(SetupOptions, PrintGivenBackIsTheSameRecord) {
    ConfigRecord r = NewConfigRecord();
    r.MessageFilePath.Assign("C:\\WC30\\DISP\\HELLO3.BBS");
    r.BbsName.Assign("Caf\x82 \xB0 Board = good");
    r.DataBits = 7;
    r.Parity = 'E';
    r.StopBits = 2;
    r.LockedSpeedFlag = 1;
    r.LockedSpeed = 8;
    std::string printed = PrintedConfig(r);
    EXPECT_EQ(printed,
              "message-file = C:\\WC30\\DISP\\HELLO3.BBS\nbbs-name = Caf\u00e9 \u2591 Board = "
              "good\ndata-bits = 7\n"
              "parity = E\nstop-bits = 2\nlocked-speed = 38400\n");
    std::vector<std::string> args;
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find(" = ");
        args.push_back("--" + line.substr(0, eq));
        args.push_back(line.substr(eq + 3));
    }
    SetupOptions o;
    ASSERT_EQ(Parse(args, &o), SetupOptionsResult::Apply);
    ConfigRecord back = NewConfigRecord();
    char error[200];
    ASSERT_TRUE(ApplySetupOptions(o, &back, error, sizeof error)) << error;
    EXPECT_EQ(PrintedConfig(back), printed);
    EXPECT_EQ(Bytes(back).substr(256), Bytes(r).substr(256));
}

TEST(SetupOptions, ANewRecord) {
    ConfigRecord r = NewConfigRecord();
    std::string bytes = Bytes(r);
    EXPECT_EQ(bytes.substr(0, 768), std::string(768, '\0')) << "reserved bytes and texts zero";
    EXPECT_EQ(r.DataBits, 8);
    EXPECT_EQ(r.Parity, 'N');
    EXPECT_EQ(r.StopBits, 1);
    EXPECT_EQ(r.LockedSpeedFlag, 0);
    EXPECT_EQ(bytes.substr(772), std::string(3, '\0'));
}

}  // namespace
