// Where the door's options come from besides its command line, end to end:
// TARNWICK.INI in the door's folder, TARNWICK_OPTIONS with its quotes; and
// the options of the line's coding that the real boards need (--input,
// --clear).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/e2e.h"

namespace fs = std::filesystem;

namespace {

class SettingsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        Home.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
        Home.Write("MLOGON.ASC", "%CLSHello\r\n");
    }
    std::unique_ptr<DoorRun> Call(std::vector<std::string> args = {},
                                  std::vector<std::string> env = {}) {
        Nodes.push_back(std::make_unique<TempDir>());
        return CallFromNode(Home.Path(), *Nodes.back(), "Jane Caller", args, env);
    }
    void Saves(const std::string& text, std::vector<std::string> args = {}) {
        auto run = Call(args);
        CallerIntoEditor(*run);
        CallerTypes(*run, text, text);
        CallerSaves(*run, "n");
        EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    }
    RunOutput Command(std::vector<std::string> args) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--home", Home.Path()};
        options.Args.insert(options.Args.end(), args.begin(), args.end());
        return RunForOutput(Home.Path(), options);
    }
    TempDir Home;
    std::vector<std::unique_ptr<TempDir>> Nodes;
};

// The file's options reach a call and the sysop's commands; its relative
// paths are the door's folder's; the command line's replace them.
TEST_F(SettingsE2E, TheOptionsFileServesEveryRunUnderTheCommandLine) {
    fs::create_directories(Home.File("web"));
    fs::create_directories(Home.File("logs"));
    Home.Write("TARNWICK.INI",
               "# the door's options for every node\n"
               "publish = text:web/msg.txt\n"
               "log = logs/calls.log\n"
               "keep = 2\n");
    Saves("from the options file");
    EXPECT_NE(Home.Read("web/msg.txt").find("from the options file"), std::string::npos);
    EXPECT_EQ(TextLines(Home.Read("logs/calls.log")).size(), 1u);
    EXPECT_FALSE(Home.Exists("TARNWICK.LOG"));

    RunOutput removed = Command({"--remove"});
    EXPECT_EQ(removed.Exit, 0) << removed.Err;
    EXPECT_EQ(Home.Read("web/msg.txt"), "") << "published again by --remove, as no message";
    EXPECT_EQ(LogFields(TextLines(Home.Read("logs/calls.log")).back())["outcome"], "removed");

    // One --publish on the command line replaces the file's whole list.
    TempDir other;
    Home.Write("web/msg.txt", "left alone");
    Saves("the command line wins", {"--publish", "text:" + other.File("msg.txt"), "--log", "none"});
    EXPECT_NE(other.Read("msg.txt").find("the command line wins"), std::string::npos);
    EXPECT_EQ(Home.Read("web/msg.txt"), "left alone");
    EXPECT_EQ(TextLines(Home.Read("logs/calls.log")).size(), 2u)
        << "--log none won over the file's";
}

// A line the door cannot use ends every run that reads the file with exit 1,
// naming the file and the line; --check names it too.
TEST_F(SettingsE2E, ABadLineInTheOptionsFileEndsTheRun) {
    Home.Write("TARNWICK.INI", "idle = 10\n\nkeep = lots\n");
    auto run = Call();
    EXPECT_EQ(run->WaitExit(), 1);
    std::string where = Home.File("TARNWICK.INI") + " line 3: keep = lots: --keep takes";
    EXPECT_NE(run->Stderr.find(where), std::string::npos) << run->Stderr;
    EXPECT_NE(LogFields(TextLines(Home.Read("TARNWICK.LOG")).back())["error"].find(where),
              std::string::npos);
    EXPECT_FALSE(LogFields(TextLines(Home.Read("TARNWICK.LOG")).back())["user"].empty())
        << "the caller is named, where the drop file can be read";
    RunOutput check = Command({"--check"});
    EXPECT_EQ(check.Exit, 1);
    EXPECT_NE(check.Out.find("FAIL " + where), std::string::npos) << check.Out;
    Home.Write("TARNWICK.INI", "home = /elsewhere\n");
    EXPECT_EQ(Command({"--list"}).Exit, 1) << "a name the file does not take";
    EXPECT_NE(Command({"--list"}).Err.find("line 1: 'home' is not set here"), std::string::npos);
}

// The file is read whole or not at all, and a line that could mean two
// things (a name twice, a value cut at a NUL) is a bad line: a call and
// --check both name it.
TEST_F(SettingsE2E, AnOptionsFileThatCannotBeReadAsWrittenEndsTheRun) {
    const struct {
        std::string Text, Reason;
    } rows[] = {
        {std::string(70 * 1024, '#') + "\nkeep = lots\n",
         ": is longer than 65536 bytes, the most it may be"},
        {"keep = 5\npublish = text:a.txt\nkeep = 9\n",
         " line 3: 'keep' is set a second time (first on line 1)"},
        {std::string("idle = 5\0junk\n", 14),
         " line 1: the value of 'idle' holds a control character (0x00)"},
    };
    for (const auto& row : rows) {
        Home.Write("TARNWICK.INI", row.Text);
        std::string reason = Home.File("TARNWICK.INI") + row.Reason;
        auto run = Call();
        EXPECT_EQ(run->WaitExit(), 1) << reason;
        EXPECT_NE(run->Stderr.find(reason), std::string::npos) << run->Stderr;
        RunOutput check = Command({"--check"});
        EXPECT_EQ(check.Exit, 1) << reason;
        EXPECT_NE(check.Out.find("FAIL " + reason), std::string::npos) << check.Out;
    }
}

// A value of TARNWICK.INI is read as TARNWICK_OPTIONS' words are: in quotes
// it keeps its blanks, and the quotes are no part of it.
TEST_F(SettingsE2E, AQuotedValueInTheOptionsFileIsOneValue) {
    Home.Write("TARNWICK.INI", "log = \"a b.log\"\n");
    auto run = Call();
    ASSERT_TRUE(run->WaitForCaller("Press a key")) << run->Stderr;
    run->Caller("k");
    ASSERT_TRUE(run->WaitForCaller("leave a message to the next caller?"));
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    EXPECT_EQ(TextLines(Home.Read("a b.log")).size(), 1u);
    EXPECT_FALSE(Home.Exists("\"a b.log\""));
}

// A board that gives a first call no minutes (DayDream) still gives the
// caller the sysop's least: the call goes on instead of ending at once.
TEST_F(SettingsE2E, TheLeastMinutesACallGets) {
    Home.Write("TARNWICK.INI", "minutes-at-least = 30\n");
    TempDir node;
    node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "New Caller", 0));
    RunOptions options;
    options.Args = {"--home", Home.Path(), node.Path()};
    auto run = std::make_unique<DoorRun>(node.Path(), options);
    ASSERT_TRUE(run->WaitForCaller("Press a key")) << run->Stderr;
    run->Caller("k");
    ASSERT_TRUE(run->WaitForCaller("leave a message to the next caller?")) << "no end at once";
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    EXPECT_EQ(LogFields(TextLines(Home.Read("TARNWICK.LOG")).back())["outcome"], "declined");
    RunOutput check = Command({"--check", node.File("DOOR.SYS")});
    EXPECT_NE(check.Out.find("0 minutes left, and the call gets 30 (minutes-at-least)"),
              std::string::npos)
        << check.Out;
}

// -h is the help of both programs, as every Linux program has it.
TEST_F(SettingsE2E, DashHIsTheHelp) {
    for (const char* program : {"tarnwick", "tarnwick-setup"}) {
        RunOptions options;
        options.Program = program;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"-h"};
        RunOutput help = RunForOutput(Home.Path(), options);
        EXPECT_EQ(help.Exit, 0) << program << help.Err;
        EXPECT_NE(help.Out.find(std::string("Usage: ") + program), std::string::npos) << help.Out;
    }
}

// TARNWICK_OPTIONS is split as a shell splits words, quotes and all, and
// nothing in it is run or expanded.
TEST_F(SettingsE2E, TarnwickOptionsKeepAValueWithABlankWhole) {
    fs::create_directories(Home.File("a b"));
    auto run =
        Call({}, {"TARNWICK_OPTIONS=--log \"" + Home.File("a b/calls.log") + "\" --idle '10'"});
    ASSERT_TRUE(run->WaitForCaller("Press a key")) << run->Stderr;
    run->Caller("k");
    ASSERT_TRUE(run->WaitForCaller("leave a message to the next caller?"));
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    EXPECT_EQ(TextLines(Home.Read("a b/calls.log")).size(), 1u);
    auto broken = Call({}, {"TARNWICK_OPTIONS=--log \"/a b"});
    EXPECT_EQ(broken->WaitExit(), 1);
    EXPECT_NE(
        broken->Stderr.find("TARNWICK_OPTIONS cannot be split into words: a \" is not closed"),
        std::string::npos)
        << broken->Stderr;
    EXPECT_NE(Home.Read("TARNWICK.LOG").find("TARNWICK_OPTIONS cannot be split"), std::string::npos)
        << "logged in the door's folder";
}

// A board that converts the door's code page 437 for a UTF-8 caller but
// passes the caller's typing on as it comes: the output stays code page 437,
// what the caller types is read as UTF-8.
TEST_F(SettingsE2E, InputInUtf8WithOutputInCodePage437) {
    auto run = Call({"--input", "utf8"});
    CallerIntoEditor(*run);
    run->Caller("\xc3\x84\xc3\xa9 and more");  // Äé, as a UTF-8 terminal sends them
    ASSERT_TRUE(run->WaitForCaller("and more"));
    CallerSaves(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    EXPECT_NE(Home.Read("HELLO3.BBS").find("\x8e\x82 and more"), std::string::npos)
        << "stored as code page 437";
    EXPECT_NE(run->CallerBytes.find('\xcd'), std::string::npos)
        << "box lines sent as code page 437";
    EXPECT_EQ(run->CallerBytes.find("\xe2\x95\x90"), std::string::npos) << "and not as UTF-8";
    EXPECT_NE(run->CallerBytes.find("\x8e\x82"), std::string::npos) << "the echo in code page 437";
}

// Bytes that are no UTF-8 character are a code page 437 caller's letters,
// whether they arrive together or one by one.
TEST_F(SettingsE2E, InputInUtf8TakesWhatIsNoCharacterAsItsBytes) {
    const std::string typed = "\xed\xa0\x80 \xf4\x90\x80\x80 \xc0\xaf \xe0\x80\xaf \x80";
    auto run = Call({"--input", "utf8"});
    CallerIntoEditor(*run);
    run->Caller(typed + " whole\r");
    ASSERT_TRUE(run->WaitForCaller("whole"));
    for (char c : typed + " apart") {
        run->Caller(std::string(1, c));
        run->Pump(2);
    }
    ASSERT_TRUE(run->WaitForCaller("apart"));
    CallerSaves(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    std::string file = Home.Read("HELLO3.BBS");
    EXPECT_NE(file.find(typed + " whole"), std::string::npos) << ::testing::PrintToString(file);
    EXPECT_NE(file.find(typed + " apart"), std::string::npos) << ::testing::PrintToString(file);
}

// --clear ansi: every clear of the caller's screen is the ANSI clear, which
// every terminal obeys; without it the form feed of a BBS terminal.
TEST_F(SettingsE2E, TheClearAsEveryTerminalObeysIt) {
    for (bool ansi : {false, true}) {
        auto run =
            Call(ansi ? std::vector<std::string>{"--clear", "ansi"} : std::vector<std::string>{});
        ASSERT_TRUE(run->WaitForCaller("Press a key"));
        run->Caller("k");
        ASSERT_TRUE(run->WaitForCaller("leave a message to the next caller?"));
        run->Caller("n");
        EXPECT_EQ(run->WaitExit(), 0);
        EXPECT_EQ(run->CallerBytes.find('\x0c') == std::string::npos, ansi) << ansi;
        EXPECT_EQ(run->CallerBytes.find("\x1b[H\x1b[2J") != std::string::npos, ansi) << ansi;
        EXPECT_EQ(run->CallerBytes.find('\xcd') != std::string::npos, true)
            << "code page 437 either way";
    }
}

}  // namespace
