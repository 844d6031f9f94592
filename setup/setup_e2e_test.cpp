// The real setup program on a pseudo-terminal, read through libvterm; and the
// door reading what it wrote.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "testing/e2e.h"

namespace {

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::string StoredRecord() {
    std::string rec = MakeConfig("Old Board", "C:\\WC30\\DISP\\HELLO3.BBS", 8, 'N', 1, 0, 6);
    for (int i = 0; i < 256; ++i) rec[size_t(i)] = char(i);  // reserved bytes that must survive
    rec[300] = 'Z';                                          // a byte behind the BBS name's text
    rec[773] = '\x12';
    rec[774] = '\x34';
    return rec;
}

// The setup program on the sysop's pty, with no caller's line.
RunOptions SetupOptions() {
    RunOptions options;
    options.Program = "tarnwick-setup";
    options.CallerLine = false;
    return options;
}

class SetupE2E : public ::testing::Test {
protected:
    std::unique_ptr<DoorRun> Start() {
        return std::make_unique<DoorRun>(Dir.Path(), SetupOptions());
    }
    // Past the title screen to the first question.
    void ToQuestions(DoorRun& run) {
        ASSERT_TRUE(run.WaitForSysop("Press a key")) << run.SysopScreen.Text();
        run.Sysop(" ");
        ASSERT_TRUE(run.WaitForSysop("Enter file to store the message in."))
            << run.SysopScreen.Text();
    }
    void Answer(DoorRun& run, const std::string& key, const std::string& next) {
        run.Sysop(key);
        ASSERT_TRUE(run.WaitForSysop(next)) << run.SysopScreen.Text();
    }
    // Every question answered; the values typed are given as keys.
    void AnswerAll(DoorRun& run, const std::string& path, const std::string& name,
                   const std::string& data, const std::string& parity, const std::string& stop,
                   const std::string& locked) {
        ToQuestions(run);
        Answer(run, path, "Enter the name of your BBS");
        Answer(run, name, "How many databits?");
        Answer(run, data, "Parity?");
        Answer(run, parity, "Stopbits?");
        Answer(run, stop, "modem speed locked");
        run.Sysop(locked);
    }
    TempDir Dir;
};

TEST_F(SetupE2E, TitleScreenAndThePromptOnRow21) {
    Dir.Write("TARNWICK.CFG", StoredRecord());
    auto run = Start();
    ASSERT_TRUE(run->WaitForSysop("Press a key"));
    VtScreen& screen = run->SysopScreen;
    EXPECT_EQ(screen.Row(21).rfind(Utf8("Paused \xC4 Press a key"), 0), 0u) << screen.Row(21);
    EXPECT_EQ(screen.Foreground(1, 21), 14);
    EXPECT_NE(screen.Row(13).find("CONFIGURATION"), std::string::npos);
    EXPECT_EQ(screen.Foreground(33, 13), 12);
    EXPECT_NE(screen.Row(9).find(Utf8("Tarnwick v1.08 \xE0lpha")), std::string::npos);
    int64_t pressed = NowMs();
    run->Sysop("x");
    ASSERT_TRUE(run->WaitForSysop("You will now be asked some questions"));
    EXPECT_LT(NowMs() - pressed, 1500) << "answered within the spinner's cycle";
}

TEST_F(SetupE2E, SameAnswersLeaveTheFileByteForByte) {
    std::string stored = StoredRecord();
    Dir.Write("TARNWICK.CFG", stored + std::string(775, 'x'));
    auto run = Start();
    AnswerAll(*run, "\r", "\r", "8", "n", "1", "n");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_EQ(Dir.Read("TARNWICK.CFG"), stored) << "one record, reserved bytes and all";
}

// A value longer than its 40-character field (set by options, or by another
// tool) is kept whole when the sysop leaves it as it is: the field shows it
// whole, running on past its end, and Enter takes it unchanged.
TEST_F(SetupE2E, ALongValueLeftAsItIsIsKeptWhole) {
    std::string path = "/home/bbs/doors/tarnwick/messages/HELLO3.BBS/" + std::string(200, 'p');
    std::string name = "The Very Long Name of a Board That Runs On and On";
    Dir.Write("TARNWICK.CFG", MakeConfig(name, path));
    auto run = Start();
    AnswerAll(*run, "\r", "\r", "8", "n", "1", "n");
    EXPECT_EQ(run->WaitExit(), 0);
    std::string rec = Dir.Read("TARNWICK.CFG");
    ASSERT_EQ(rec.size(), 775u);
    EXPECT_EQ(rec.substr(512, 1 + path.size()), std::string(1, char(path.size())) + path);
    EXPECT_EQ(rec.substr(256, 1 + name.size()), std::string(1, char(name.size())) + name);
}

TEST_F(SetupE2E, AnswersAreStoredAsTheyAreConverted) {
    Dir.Write("TARNWICK.CFG", StoredRecord());
    auto run = Start();
    ToQuestions(*run);
    Answer(*run, "\b\b\b\b\b\b\b\b\b\bNEW.BBS\r", "Enter the name of your BBS");
    Answer(*run, "\r", "How many databits?");
    Answer(*run, "x", "Parity?");
    EXPECT_TRUE(run->SysopScreen.Contains("(5, 6, 7, or 8): 0"));
    Answer(*run, "e", "Stopbits?");
    EXPECT_TRUE(run->SysopScreen.Contains("(N, E, or O): E"));
    Answer(*run, "2", "modem speed locked");
    run->Sysop("q");  // not an answer: dropped without echo
    run->Sysop("n");
    EXPECT_EQ(run->WaitExit(), 0);
    std::string rec = Dir.Read("TARNWICK.CFG");
    ASSERT_EQ(rec.size(), 775u);
    EXPECT_EQ(rec.substr(512, 1 + 20), std::string("\x14") + "C:\\WC30\\DISP\\NEW.BBS");
    EXPECT_EQ(rec[768], 0) << "x is no digit";
    EXPECT_EQ(rec[770], 'E');
    EXPECT_EQ(rec[769], 2);
    EXPECT_EQ(rec[771], 0);
    EXPECT_EQ(rec[772], 6) << "the locked speed stays as it was";
}

TEST_F(SetupE2E, ALockedSpeedReachesTheDoor) {
    struct Case {
        const char* Typed;
        speed_t Line;
    } cases[] = {{"2400\r", B2400}, {"38400 baud\r", B38400}, {"  \r19200\r", B19200}};
    for (const auto& c : cases) {
        TempDir dir;
        dir.Write("TARNWICK.CFG", StoredRecord());
        RunOptions options = SetupOptions();
        {
            DoorRun setup(dir.Path(), options);
            ASSERT_TRUE(setup.WaitForSysop("Press a key"));
            setup.Sysop(" ");
            ASSERT_TRUE(setup.WaitForSysop("Enter file"));
            for (const char* key : {"\r", "\r", "8", "n", "1"}) {
                setup.Sysop(key);
                setup.WaitFor([] { return false; }, 60);
            }
            setup.Sysop("y");
            ASSERT_TRUE(setup.WaitForSysop("What baud are you locked at?"));
            setup.Sysop(c.Typed);
            ASSERT_EQ(setup.WaitExit(), 0) << c.Typed;
        }
        dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 9600, "Sam", 30));
        dir.Write("MLOGON.ASC", "hi");
        DoorRun door(dir.Path());
        ASSERT_TRUE(door.WaitForCaller("Press a key")) << c.Typed;
        int probe = open(door.LineSlave().c_str(), O_RDWR | O_NOCTTY);
        termios tio;
        ASSERT_EQ(tcgetattr(probe, &tio), 0);
        close(probe);
        EXPECT_EQ(cfgetospeed(&tio), c.Line) << c.Typed;
    }
}

TEST_F(SetupE2E, LettersForTheRateEndWith106AndChangeNothing) {
    std::string stored = StoredRecord();
    Dir.Write("TARNWICK.CFG", stored);
    auto run = Start();
    AnswerAll(*run, "X\r", "\r", "7", "o", "2", "y");
    ASSERT_TRUE(run->WaitForSysop("What baud are you locked at?"));
    run->Sysop("fast\r");
    EXPECT_EQ(run->WaitExit(), 106);
    EXPECT_EQ(Dir.Read("TARNWICK.CFG"), stored);
    EXPECT_NE(run->Stderr.find("Runtime error 106"), std::string::npos);
}

TEST_F(SetupE2E, AFileThatCannotBeReadEndsItRightAfterTheClear) {
    struct Case {
        const char* Name;
        std::string Bytes;
        bool Protect;
        int Code;
    } cases[] = {{"missing", "", false, 2},
                 {"short", std::string(500, 'x'), false, 100},
                 {"write-protected", StoredRecord(), true, 5}};
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.Bytes.empty()) dir.Write("TARNWICK.CFG", c.Bytes);
        if (c.Protect) chmod(dir.File("TARNWICK.CFG").c_str(), 0444);
        RunOptions options = SetupOptions();
        DoorRun run(dir.Path(), options);
        EXPECT_EQ(run.WaitExit(), c.Code) << c.Name;
        EXPECT_FALSE(run.SysopScreen.Contains("CONFIGURATION")) << "no title screen: " << c.Name;
        EXPECT_EQ(dir.Read("TARNWICK.CFG"), c.Bytes) << c.Name;
        EXPECT_EQ(dir.Exists("TARNWICK.CFG"), !c.Bytes.empty()) << c.Name;
    }
}

// The sysop's terminal going away is a hang-up: at every question the
// program ends with 10 and leaves the file as it was.
TEST_F(SetupE2E, TheTerminalGoneAtAnyQuestionIsAHangUp) {
    const char* stages[] = {"Press a key",
                            "Enter file to store the message in.",
                            "Enter the name of your BBS",
                            "How many databits?",
                            "Parity?",
                            "Stopbits?",
                            "modem speed locked"};
    const char* answers[] = {" ", "\r", "\r", "\r", "\r", "\r", ""};
    for (size_t stage = 0; stage < std::size(stages); ++stage) {
        TempDir dir;
        dir.Write("TARNWICK.CFG", StoredRecord());
        RunOptions options = SetupOptions();
        DoorRun run(dir.Path(), options);
        for (size_t i = 0; i <= stage; ++i) {
            ASSERT_TRUE(run.WaitForSysop(stages[i]))
                << stages[stage] << ": " << run.SysopScreen.Text();
            if (i < stage) run.Sysop(answers[i]);
        }
        run.CloseSysopTerminal();
        EXPECT_EQ(run.WaitExit(), 10) << stages[stage];
        EXPECT_EQ(dir.Read("TARNWICK.CFG"), StoredRecord()) << stages[stage];
    }
}

TEST_F(SetupE2E, NoTerminalAtAllEndsAtOnceWithTheReason) {
    Dir.Write("TARNWICK.CFG", StoredRecord());
    for (const char* env : {"TARNWICK_CONSOLE=none", "-TERM"}) {
        RunOptions options = SetupOptions();
        if (env[0] == '-')
            options.Env = {env};
        else
            options.SysopConsole = false;  // TARNWICK_CONSOLE=none
        DoorRun run(Dir.Path(), options);
        EXPECT_EQ(run.WaitExit(), 10) << env;
        EXPECT_NE(run.Stderr.find("needs a terminal"), std::string::npos)
            << env << ": " << run.Stderr;
        EXPECT_EQ(Dir.Read("TARNWICK.CFG"), StoredRecord()) << env;
    }
}

// A TARNWICK.CFG shared with a symbolic link stays shared.
TEST_F(SetupE2E, AnswersAreWrittenThroughALink) {
    TempDir shared;
    shared.Write("TARNWICK.CFG", StoredRecord());
    std::filesystem::create_symlink(shared.File("TARNWICK.CFG"), Dir.File("TARNWICK.CFG"));
    auto run = Start();
    AnswerAll(*run, "\r", "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7fNew Board\r", "8", "n", "1",
              "n");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Dir.File("TARNWICK.CFG")));
    EXPECT_NE(shared.Read("TARNWICK.CFG").find("New Board"), std::string::npos);
}

// The setup program as a user without root's rights to every file: under
// setpriv as nobody where the tests run as root. False when that cannot be.
bool AsOrdinaryUser(RunOptions* options) {
    *options = SetupOptions();
    if (geteuid() != 0) return true;
    if (access("/usr/bin/setpriv", X_OK) != 0) return false;
    options->Wrapper = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    options->PtyOwner = 65534;
    return true;
}

// A folder in which no file can be made, with TARNWICK.CFG itself writable:
// the record is rewritten in place. Run as an ordinary user, since root may
// make files anywhere.
TEST_F(SetupE2E, AReadOnlyFolderWithAWritableFileIsRewrittenInPlace) {
    RunOptions options;
    if (!AsOrdinaryUser(&options)) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    Dir.Write("TARNWICK.CFG", StoredRecord());
    chmod(Dir.File("TARNWICK.CFG").c_str(), 0666);
    chmod(Dir.Path().c_str(), 0555);
    DoorRun run(Dir.Path(), options);
    AnswerAll(run, "\r", "\r", "7", "e", "2", "n");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr;
    chmod(Dir.Path().c_str(), 0755);
    std::string record = Dir.Read("TARNWICK.CFG");
    ASSERT_EQ(record.size(), 775u);
    EXPECT_NE(record, StoredRecord()) << "the new answers are in it";
    EXPECT_EQ(record[300], 'Z') << "the bytes nobody asks for are kept";
}

// A file that cannot be written ends the program before the first question.
TEST_F(SetupE2E, AFileThatCannotBeWrittenEndsItBeforeTheQuestions) {
    RunOptions options;
    if (!AsOrdinaryUser(&options)) GTEST_SKIP() << "no setpriv to run as an ordinary user";
    Dir.Write("TARNWICK.CFG", StoredRecord());
    chmod(Dir.File("TARNWICK.CFG").c_str(), 0644);  // another user's file: readable, not writable
    chmod(Dir.Path().c_str(), 0777);
    DoorRun run(Dir.Path(), options);
    EXPECT_EQ(run.WaitExit(), 5);
    EXPECT_FALSE(run.SysopScreen.Contains("Enter file to store the message in."));
    chmod(Dir.Path().c_str(), 0755);
    EXPECT_EQ(Dir.Read("TARNWICK.CFG"), StoredRecord());
}

// tarnwick-setup with options: no dialogue, no terminal needed.
struct SetupRun {
    int Code;
    std::string Out, Err;
};

SetupRun SetupWith(const TempDir& dir, std::vector<std::string> args) {
    RunOptions options = SetupOptions();
    options.SysopConsole = false;
    options.Args = std::move(args);
    RunOutput run = RunForOutput(dir.Path(), options);
    return {run.Exit, run.Out, run.Err};
}

// On a missing, the sample and a hostile TARNWICK.CFG: only the fields given
// change, every other byte stays; a missing file is made as a new record.
TEST(SetupByOptions, OnlyTheFieldsGivenChange) {
    std::string sample;
    {
        std::ifstream in(SourcePath("examples/TARNWICK.CFG"), std::ios::binary);
        sample.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string hostile(775, '\0');
    for (size_t i = 0; i < hostile.size(); ++i) hostile[i] = char(i * 13 + 5);
    std::string path255 = "/srv/bbs/" + std::string(246, 'p');
    struct Case {
        const char* Name;
        std::string Before;  // empty: no file
    } cases[] = {
        {"missing", ""}, {"the sample", sample}, {"hostile", hostile + std::string(775, 'x')}};
    for (const auto& c : cases) {
        TempDir dir;
        if (!c.Before.empty()) dir.Write("TARNWICK.CFG", c.Before);
        SetupRun r = SetupWith(dir, {"--message-file", path255, "--stop-bits", "2"});
        EXPECT_EQ(r.Code, 0) << c.Name << ": " << r.Err;
        std::string after = dir.Read("TARNWICK.CFG");
        ASSERT_EQ(after.size(), 775u) << c.Name;
        std::string before = c.Before.empty() ? std::string(775, '\0') : c.Before.substr(0, 775);
        if (c.Before.empty()) {
            before[768] = 8;
            before[769] = 1;
            before[770] = 'N';
        }
        EXPECT_EQ(after.substr(512, 256), std::string(1, char(255)) + path255)
            << c.Name << ": 255 kept whole";
        EXPECT_EQ(after[769], 2) << c.Name;
        for (size_t i = 0; i < 775; ++i) {
            if ((i >= 512 && i < 768) || i == 769) continue;
            EXPECT_EQ(after[i], before[i]) << c.Name << ", byte " << i;
        }
        // 256 characters are refused, and the file stays as it is.
        SetupRun refused = SetupWith(dir, {"--message-file", path255 + "q"});
        EXPECT_EQ(refused.Code, 1) << c.Name;
        EXPECT_NE(refused.Err.find("at most 255 characters"), std::string::npos)
            << c.Name << ": " << refused.Err;
        EXPECT_EQ(dir.Read("TARNWICK.CFG"), after) << c.Name;
    }
}

// --print, given back as options in another folder, makes the same record;
// --home names the folder.
TEST(SetupByOptions, PrintGivenBackMakesTheSameRecord) {
    TempDir first, second;
    first.Write("TARNWICK.CFG",
                MakeConfig("Caf\x82 Board", "C:\\WC30\\DISP\\HELLO3.BBS", 7, 'E', 2, 1, 8));
    SetupRun printed = SetupWith(first, {"--print"});
    ASSERT_EQ(printed.Code, 0) << printed.Err;
    EXPECT_NE(printed.Out.find("bbs-name = Caf\u00e9 Board\n"), std::string::npos) << printed.Out;
    EXPECT_NE(printed.Out.find("locked-speed = 38400\n"), std::string::npos) << printed.Out;
    std::vector<std::string> args = {"--home", second.Path()};
    std::istringstream lines(printed.Out);
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find(" = ");
        args.push_back("--" + line.substr(0, eq));
        args.push_back(line.substr(eq + 3));
    }
    args.push_back("--print");
    TempDir elsewhere;
    SetupRun again = SetupWith(elsewhere, args);
    EXPECT_EQ(again.Code, 0) << again.Err;
    EXPECT_EQ(again.Out, printed.Out);
    EXPECT_EQ(second.Read("TARNWICK.CFG").substr(256), first.Read("TARNWICK.CFG").substr(256, 519));
    EXPECT_FALSE(elsewhere.Exists("TARNWICK.CFG")) << "written in --home";
    SetupRun none = SetupWith(elsewhere, {"--print"});
    EXPECT_EQ(none.Code, 2) << "no file to print is the report of a missing file";
    SetupRun bad = SetupWith(elsewhere, {"--parity", "M"});
    EXPECT_EQ(bad.Code, 1);
    EXPECT_NE(bad.Err.find("--parity is N, E or O, not 'M'"), std::string::npos) << bad.Err;
    EXPECT_FALSE(elsewhere.Exists("TARNWICK.CFG")) << "nothing written";
}

}  // namespace
