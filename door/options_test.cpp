#include "door/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    OptionsResult Result;
    DoorOptions Options;
    std::string Error;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tarnwick");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Parsed p;
    char error[200] = "";
    p.Result = ParseDoorOptions(int(args.size()), argv.data(), &p.Options, error, sizeof error);
    p.Error = error;
    return p;
}

TEST(DoorOptions, CommandLines) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        OptionsResult Result;
        LineEncoding Encoding;
        int Idle;
        const char* Error;  // a part of the reason
    } cases[] = {
        {"none: as ever", {}, OptionsResult::Run, LineEncoding::Cp437, 0, ""},
        {"utf8, separate value",
         {"--encoding", "utf8"},
         OptionsResult::Run,
         LineEncoding::Utf8,
         0,
         ""},
        {"utf-8 with =", {"--encoding=utf-8"}, OptionsResult::Run, LineEncoding::Utf8, 0, ""},
        {"cp437",
         {"--encoding=cp437", "--idle", "5"},
         OptionsResult::Run,
         LineEncoding::Cp437,
         5,
         ""},
        {"idle 0 is none", {"--idle=0"}, OptionsResult::Run, LineEncoding::Cp437, 0, ""},
        {"help wins", {"--idle", "3", "--help"}, OptionsResult::Help, LineEncoding::Cp437, 3, ""},
        {"version", {"--version"}, OptionsResult::Version, LineEncoding::Cp437, 0, ""},
        {"-h is the help", {"-h"}, OptionsResult::Help, LineEncoding::Cp437, 0, ""},
        {"an unknown option",
         {"--colour"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "unknown option '--colour'"},
        {"a prefix is no option",
         {"--enc=utf8"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "unknown option"},
        {"an unknown encoding",
         {"--encoding", "latin1"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "'latin1'"},
        {"a missing value",
         {"--idle"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "needs a value"},
        {"minutes that are no number",
         {"--idle", "5m"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "'5m'"},
        {"negative minutes", {"--idle=-1"}, OptionsResult::Error, LineEncoding::Cp437, 0, "'-1'"},
        {"more than a day",
         {"--idle=1441"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "'1441'"},
        {"a value for a flag",
         {"--help=yes"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "takes no value"},
        {"a word with one dash is no drop file",
         {"-L"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "unknown option '-L'"},
        {"after -- it is", {"--", "-L"}, OptionsResult::Run, LineEncoding::Cp437, 0, ""},
        {"render in UTF-8",
         {"--render", "HELLO3.BBS", "--encoding", "utf8"},
         OptionsResult::Run,
         LineEncoding::Utf8,
         0,
         ""},
        {"render and a drop file",
         {"--render", "HELLO3.BBS", "DOOR.SYS"},
         OptionsResult::Error,
         LineEncoding::Cp437,
         0,
         "--render takes"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.Args);
        EXPECT_EQ(p.Result, c.Result) << c.Name;
        if (c.Result == OptionsResult::Error) {
            EXPECT_NE(p.Error.find(c.Error), std::string::npos) << c.Name << ": " << p.Error;
            continue;
        }
        EXPECT_EQ(p.Options.Encoding, c.Encoding) << c.Name;
        EXPECT_EQ(p.Options.IdleMinutes, c.Idle) << c.Name;
    }
}

// The sysop's options: the log, the archive, the published forms and the
// commands, and which of them go together.
TEST(DoorOptions, TheSysopsOptions) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        const char* Error;  // nullptr: accepted
    } cases[] = {
        {"a call with all of them",
         {"--log", "calls.log", "--keep", "3", "--publish", "html:/srv/www/msg.html", "--publish",
          "png:msg.png"},
         nullptr},
        {"--show takes them and leaves them",
         {"--show", "--publish", "text:x.txt", "--log", "none", "--keep", "0"},
         nullptr},
        {"an unknown form", {"--publish", "jpeg:x.jpg"}, "--publish takes FORMAT:PATH"},
        {"no path", {"--publish", "html:"}, "--publish takes FORMAT:PATH"},
        {"no colon", {"--publish", "html"}, "--publish takes FORMAT:PATH"},
        {"nine forms",
         {"--publish", "text:1", "--publish", "text:2", "--publish", "text:3", "--publish",
          "text:4", "--publish", "text:5", "--publish", "text:6", "--publish", "text:7",
          "--publish", "text:8", "--publish", "text:9"},
         "at most 8"},
        {"keep too many", {"--keep", "100001"}, "--keep takes"},
        {"keep no number", {"--keep", "all"}, "--keep takes"},
        {"an empty log", {"--log="}, "--log needs"},
        {"list", {"--list", "--home", "/bbs/doors/tarnwick"}, nullptr},
        {"remove, publishing", {"--remove", "--publish", "ansi:msg.ans"}, nullptr},
        {"restore", {"--restore", "20261224-152038-n1", "--log", "x.log"}, nullptr},
        {"two commands", {"--list", "--remove"}, "one at a time"},
        {"a command and a drop file", {"--remove", "DOOR.SYS"}, "no call"},
        {"a command and --show", {"--restore", "x", "--show"}, "no call"},
        {"--list publishes nothing", {"--list", "--publish", "text:x"}, "publishes nothing"},
        {"render with a form", {"--render", "HELLO3.BBS", "--format", "html"}, nullptr},
        {"a form without render", {"--format", "html"}, "--format goes with --render"},
        {"an unknown form to render", {"--render", "HELLO3.BBS", "--format", "gif"}, "--format is"},
    };
    for (const auto& c : cases) {
        Parsed p = Parse(c.Args);
        if (!c.Error) {
            EXPECT_EQ(p.Result, OptionsResult::Run) << c.Name << ": " << p.Error;
        } else {
            EXPECT_EQ(p.Result, OptionsResult::Error) << c.Name;
            EXPECT_NE(p.Error.find(c.Error), std::string::npos) << c.Name << ": " << p.Error;
        }
    }
    // The values point into the command line, which lives as long as the run.
    std::vector<std::string> args = {"tarnwick",    "--keep",    "3",          "--publish",
                                     "html:a.html", "--publish", "png:msg.png"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    DoorOptions all;
    char error[200] = "";
    ASSERT_EQ(ParseDoorOptions(int(argv.size()), argv.data(), &all, error, sizeof error),
              OptionsResult::Run);
    EXPECT_EQ(all.Keep, 3);
    EXPECT_EQ(all.PublishedCount, 2);
    EXPECT_STREQ(all.Published[1], "png:msg.png");
    EXPECT_EQ(Parse({}).Options.Keep, DefaultKept);
    EXPECT_EQ(Parse({"--render", "H", "--encoding", "utf8"}).Options.RenderFormat,
              MessageFormat::Utf8)
        << "utf8 from --encoding where no --format is given";
    EXPECT_EQ(
        Parse({"--render", "H", "--encoding", "utf8", "--format", "ansi"}).Options.RenderFormat,
        MessageFormat::Ansi);
}

}  // namespace
