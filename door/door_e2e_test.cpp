// The real door, with pseudo-terminals as the caller's line and the sysop's
// console, read through libvterm.
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "testing/e2e.h"

namespace {

const std::string Logon = "%CLS\x1b[1;31mWelcome\x1b[0m to %141the wall%070\r\nplain line\r\n";
const std::string Question = "Do you want to leave a message to the next caller? :";

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A node folder with the three start-up files.
void Node(const TempDir& dir, const std::string& doorSys, const std::string& config) {
    dir.Write("DOOR.SYS", doorSys);
    dir.Write("TARNWICK.CFG", config);
    dir.Write("MLOGON.ASC", Logon);
}

class DoorE2E : public ::testing::Test {
protected:
    void Files(const std::string& doorSys,
               const std::string& config = MakeConfig("Test BBS", "HELLO3.BBS")) {
        Node(Dir, doorSys, config);
    }
    std::unique_ptr<DoorRun> Start(RunOptions options = {}) {
        return std::make_unique<DoorRun>(Dir.Path(), options);
    }
    // From the start to the opening question, as the caller.
    void ToQuestion(DoorRun& run) {
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text();
        run.Caller("k");
        ASSERT_TRUE(run.WaitForCaller(Question)) << run.CallerScreen.Text();
    }
    TempDir Dir;
};

TEST_F(DoorE2E, LocalCallShowsTheBarsAndEndsAfterThePause) {
    Files(MakeDoorSys("COM0:", 0, "Sam Sysop", 60));
    RunOptions options;
    options.CallerLine = false;
    auto run = Start(options);
    VtScreen& sysop = run->SysopScreen;
    // A screen update may arrive in pieces: wait for all of it.
    ASSERT_TRUE(run->WaitFor([&] {
        return sysop.Contains("Press a key") && sysop.Contains("TL = 60");
    })) << sysop.Text();
    EXPECT_EQ(
        sysop.Row(1),
        Utf8(" Tarnwick v1.08 \xE0lpha on Linux                       ALT-C = CHAT  ALT-P = PUNT"));
    EXPECT_EQ(sysop.Row(25),
              " USER: Sam Sysop                      BAUD: LOCAL                      TL = 60");
    for (int col : {1, 10, 40, 79}) {
        EXPECT_EQ(sysop.Foreground(col, 1), 8) << col;
        EXPECT_EQ(sysop.Background(col, 1), 7) << col;
        EXPECT_EQ(sysop.Foreground(col, 25), 8) << col;
        EXPECT_EQ(sysop.Background(col, 25), 7) << col;
    }
    EXPECT_EQ(sysop.Row(2), "Welcome to the wall");
    EXPECT_EQ(sysop.Foreground(1, 2), 12) << "bold red from the ANSI sequence";
    EXPECT_EQ(sysop.Foreground(12, 2), 14) << "%141 is yellow";
    EXPECT_EQ(sysop.Background(12, 2), 1) << "on blue";
    EXPECT_TRUE(sysop.Contains(Utf8("Paused \xC4 Press a key")));
    run->Sysop("x");
    ASSERT_TRUE(run->WaitForSysop(Question));
    run->Sysop("n");
    ASSERT_TRUE(run->WaitForSysop(Question + " N"));
    int64_t answered = NowMs();
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_GE(NowMs() - answered, 1900) << "the closing pause";
}

TEST_F(DoorE2E, RemoteCallSeesTheOpeningScreensOnBothSides) {
    Files(MakeDoorSys("COM1:", 38400, "Sam Sysop", 45));
    auto run = Start();
    VtScreen& caller = run->CallerScreen;
    ASSERT_TRUE(run->WaitForCaller("Press a key")) << caller.Text();
    EXPECT_EQ(caller.Row(1), "Welcome to the wall");
    EXPECT_EQ(caller.Foreground(1, 1), 4) << "bold red reaches the caller as sent";
    EXPECT_TRUE(caller.Bold(1, 1));
    EXPECT_TRUE(caller.Contains(Utf8("Paused \xC4 Press a key")));
    ASSERT_TRUE(run->WaitForSysop("TL = 45"));
    EXPECT_EQ(run->SysopScreen.Row(25),
              " USER: Sam Sysop                      BAUD: 38400                      TL = 45");
    EXPECT_EQ(run->SysopScreen.Row(2), "Welcome to the wall") << "the sysop sees the same";

    run->Caller("k");
    ASSERT_TRUE(run->WaitForCaller(Question));
    EXPECT_TRUE(caller.Contains(Utf8("Tarnwick v1.08 \xE0lpha")));
    EXPECT_TRUE(caller.Contains(Utf8(std::string(57, '\xCD'))));
    EXPECT_TRUE(run->WaitForSysop(Question)) << "the sysop's screen follows the caller's";
    // Keys other than Y and N change nothing on either side.
    std::string before = caller.Text(), sysopBefore = run->SysopScreen.Text();
    run->Caller("x\r\x1b");
    run->WaitFor([] { return false; }, 300);
    EXPECT_EQ(caller.Text(), before);
    EXPECT_EQ(run->SysopScreen.Text(), sysopBefore);
    run->Caller("N");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_TRUE(caller.Contains(Question + " N"));
}

// A long logon screen goes out in runs, and a key from either side still
// stops it at once: the caller gets a small part of it, never its end, and the
// pause follows.
TEST_F(DoorE2E, AKeyStopsALongLogonScreenAtOnce) {
    std::string art;
    for (int i = 0; art.size() < (8u << 20); ++i)
        art += "\x1b[1;3" + std::to_string(i % 8) + "m\xDB\xB2 line " + std::to_string(i) +
               " \x1b[0;44m of the wall\r\n";
    art += "THE LAST LINE";
    for (bool fromSysop : {false, true}) {
        TempDir dir;
        Node(dir, MakeDoorSys("COM1:", 38400, "Sam Sysop", 45),
             MakeConfig("Test BBS", "HELLO3.BBS"));
        dir.Write("MLOGON.ASC", art);
        DoorRun run(dir.Path());
        ASSERT_TRUE(run.WaitFor([&] { return run.CallerBytes.size() > 65536; })) << fromSysop;
        if (fromSysop)
            run.Sysop("x");
        else
            run.Caller("x");
        ASSERT_TRUE(run.WaitForCaller("Press a key", 20000)) << fromSysop;
        EXPECT_LT(run.CallerBytes.size(), art.size() / 2) << fromSysop;
        EXPECT_EQ(run.CallerBytes.find("THE LAST LINE"), std::string::npos) << fromSysop;
        run.Caller("k");
        EXPECT_TRUE(run.WaitForCaller(Question)) << "the key that stopped it is not the pause's";
    }
}

TEST_F(DoorE2E, TheOrdinaryEndRunsComspecWithSlashCCls) {
    Files(MakeDoorSys("COM1:", 2400, "Sam", 30));
    Dir.Write("cls.sh", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/ran.txt\"\n");
    chmod(Dir.File("cls.sh").c_str(), 0755);
    struct Case {
        const char* Name;
        std::string Env;
        bool Runs;
    } cases[] = {
        {"COMSPEC", "COMSPEC=" + Dir.File("cls.sh"), true},
        {"its name in any case", "ComSpec=" + Dir.File("cls.sh"), true},
        {"a program that cannot start", "COMSPEC=" + Dir.File("missing.sh"), false},
        {"an argument is not a command line", "COMSPEC=" + Dir.File("cls.sh") + "; touch hacked",
         false},
    };
    for (const auto& c : cases) {
        unlink(Dir.File("ran.txt").c_str());
        RunOptions options;
        options.Env = {c.Env};
        auto run = Start(options);
        ToQuestion(*run);
        run->Caller("n");
        EXPECT_EQ(run->WaitExit(), 0) << c.Name;
        EXPECT_EQ(Dir.Exists("ran.txt"), c.Runs) << c.Name;
        if (c.Runs) {
            EXPECT_EQ(Dir.Read("ran.txt"), "/C CLS\n") << c.Name;
        }
        EXPECT_FALSE(Dir.Exists("hacked")) << c.Name;
    }
}

TEST_F(DoorE2E, StartUpFailuresGiveTheReportAndTheirCode) {
    struct Case {
        const char* Name;
        bool DoorSys;
        std::string Config;
        std::string Speed;
        int Code;
        const char* Report;
    } cases[] = {
        {"missing DOOR.SYS", false, MakeConfig("B", "M"), "2400", 2,
         "Runtime error 002 at opening DOOR.SYS."},
        {"short TARNWICK.CFG", true, std::string(100, 'x'), "2400", 100,
         "Runtime error 100 at reading TARNWICK.CFG."},
        {"missing TARNWICK.CFG", true, "", "2400", 2, "Runtime error 002 at opening TARNWICK.CFG."},
        {"a bad speed line", true, MakeConfig("B", "M"), "fast", 106,
         "Runtime error 106 at reading a number in DOOR.SYS."},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.DoorSys) {
            std::string doorSys = MakeDoorSys("COM1:", 2400, "Sam", 30);
            doorSys.replace(doorSys.find("2400"), 4, c.Speed);
            dir.Write("DOOR.SYS", doorSys);
        }
        if (!c.Config.empty()) dir.Write("TARNWICK.CFG", c.Config);
        dir.Write("MLOGON.ASC", Logon);
        DoorRun run(dir.Path());
        EXPECT_EQ(run.WaitExit(), c.Code) << c.Name;
        EXPECT_NE(run.Stderr.find(c.Report), std::string::npos) << c.Name << ": " << run.Stderr;
        EXPECT_EQ(run.CallerBytes, "") << c.Name;
    }
}

TEST_F(DoorE2E, MissingLogonFileEndsWithTwoAndSendsNothing) {
    Files(MakeDoorSys("COM1:", 2400, "Sam", 30));
    unlink(Dir.File("MLOGON.ASC").c_str());
    auto run = Start();
    EXPECT_EQ(run->WaitExit(), 2);
    EXPECT_EQ(run->CallerBytes, "");
    EXPECT_TRUE(run->SysopScreen.Contains("Runtime error 002 at opening MLOGON.ASC."));
    EXPECT_TRUE(run->SysopScreen.Contains("ALT-C = CHAT")) << "the bars were drawn";
}

TEST_F(DoorE2E, TheLineIsSetFromTheConfiguration) {
    struct Case {
        const char* Name;
        int DoorSpeed, Data;
        char Parity;
        int Stop, Locked, LockedByte;
        speed_t Want;
        bool Odd, TwoStop;
    } cases[] = {
        {"2400 8N1", 2400, 8, 'N', 1, 0, 0, B2400, false, false},
        {"9600 7E1", 9600, 7, 'E', 1, 0, 0, B9600, false, false},
        {"300 7O2", 300, 7, 'O', 2, 0, 0, B300, true, true},
        {"locked at 38400 over a 2400 call", 2400, 8, 'N', 1, 1, 8, B38400, false, false},
        {"locked at 2400 over a 19200 call", 19200, 8, 'N', 1, 1, 4, B2400, false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Node(dir, MakeDoorSys("COM1:", c.DoorSpeed, "Sam", 30),
             MakeConfig("B", "M", c.Data, c.Parity, c.Stop, c.Locked, c.LockedByte));
        DoorRun run(dir.Path());
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << c.Name;
        int probe = open(run.LineSlave().c_str(), O_RDWR | O_NOCTTY);
        termios tio;
        ASSERT_EQ(tcgetattr(probe, &tio), 0);
        close(probe);
        EXPECT_EQ(cfgetospeed(&tio), c.Want) << c.Name;
        EXPECT_EQ(bool(tio.c_cflag & PARODD), c.Odd) << c.Name;
        EXPECT_EQ(bool(tio.c_cflag & CSTOPB), c.TwoStop) << c.Name;
        EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO)) << c.Name;
        EXPECT_TRUE(run.WaitForSysop(c.DoorSpeed < 10000
                                         ? "BAUD: " + std::to_string(c.DoorSpeed) + " "
                                         : "BAUD: " + std::to_string(c.DoorSpeed)))
            << "the status line shows the call's speed";
        run.Caller("kN");
    }
}

TEST_F(DoorE2E, HangingUpAtAWaitEndsWithTen) {
    for (bool atQuestion : {false, true}) {
        TempDir dir;
        Node(dir, MakeDoorSys("COM1:", 2400, "Sam", 30), MakeConfig("B", "M"));
        DoorRun run(dir.Path());
        ASSERT_TRUE(run.WaitForCaller("Press a key"));
        if (atQuestion) {
            run.Caller("k");
            ASSERT_TRUE(run.WaitForCaller(Question));
        }
        run.HangUp();
        EXPECT_EQ(run.WaitExit(), 10) << atQuestion;
    }
}

TEST_F(DoorE2E, EndingSignalsAreALostCarrier) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        TempDir dir;
        Node(dir, MakeDoorSys("COM1:", 2400, "Sam", 30), MakeConfig("B", "M"));
        DoorRun run(dir.Path());
        ASSERT_TRUE(run.WaitForCaller("Press a key"));
        run.Signal(sig);
        EXPECT_EQ(run.WaitExit(), 10) << sig;
        // The sysop's terminal is put back: its own screen again.
        EXPECT_NE(run.SysopBytes.find("\x1b[?1049l"), std::string::npos) << sig;
    }
}

TEST_F(DoorE2E, TheMinutesRunOut) {
    const char* faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (access(faketime, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "libfaketime cannot be preloaded under AddressSanitizer; the plain build runs this";
#endif
    Files(MakeDoorSys("COM1:", 2400, "Sam", 1));
    RunOptions options;
    options.Env = {std::string("LD_PRELOAD=") + faketime, "FAKETIME=@2026-12-22 12:00:58",
                   "DONT_FAKE_MONOTONIC=1", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    auto run = Start(options);
    ASSERT_TRUE(run->WaitForCaller("Press a key"));
    int64_t start = NowMs();
    EXPECT_EQ(run->WaitExit(10000), 10);
    EXPECT_LT(NowMs() - start, 6000) << "ended at the change of the minute";
}

// A local call takes its keys from the sysop's terminal: with none, it ends at
// once and says why, instead of waiting out its minutes.
TEST_F(DoorE2E, ALocalCallWithoutATerminalEndsAtOnce) {
    Files(MakeDoorSys("COM0:", 0, "Sam Sysop", 60));
    struct Case {
        const char* Name;
        std::vector<std::string> Env;
        bool Console;
    } cases[] = {{"TARNWICK_CONSOLE=none", {}, false},
                 {"TERM unset", {"-TERM"}, true},
                 {"TERM unknown", {"TERM=no-such-terminal"}, true}};
    for (const auto& c : cases) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = c.Console;
        options.Env = c.Env;
        auto run = Start(options);
        EXPECT_EQ(run->WaitExit(), 1) << c.Name;
        EXPECT_NE(run->Stderr.find("a local call needs a terminal"), std::string::npos)
            << c.Name << ": " << run->Stderr;
    }
}

TEST_F(DoorE2E, ALocalCallEndsWhenItsTerminalGoesAway) {
    Files(MakeDoorSys("COM0:", 0, "Sam Sysop", 60));
    Dir.Write("HELLO3.BBS", "old");
    RunOptions options;
    options.CallerLine = false;
    auto run = Start(options);
    ASSERT_TRUE(run->WaitForSysop("Press a key"));
    run->Sysop("k");
    ASSERT_TRUE(run->WaitForSysop(Question));
    run->CloseSysopTerminal();
    EXPECT_EQ(run->WaitExit(), 10);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), "old");
}

TEST_F(DoorE2E, NoMinutesLeftEndsTheCallAtTheFirstWait) {
    Files(MakeDoorSys("COM1:", 2400, "Sam", 0));
    auto run = Start();
    EXPECT_EQ(run->WaitExit(), 10);
    EXPECT_FALSE(run->CallerScreen.Contains(Question));
}

TEST_F(DoorE2E, CallerOnStandardIoLeftCookedByItsMaker) {
    Files(MakeDoorSys("COM1:", 38400, "Sam", 30));
    RunOptions options;
    options.CallerOnStdio = true;
    options.SysopConsole = false;
    auto run = Start(options);
    // One key, no Enter, reaches the door: the terminal was set raw.
    ToQuestion(*run);
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 0);
    int probe = open(run->LineSlave().c_str(), O_RDWR | O_NOCTTY);
    termios tio;
    ASSERT_EQ(tcgetattr(probe, &tio), 0);
    close(probe);
    EXPECT_TRUE(tio.c_lflag & ICANON) << "and put back as it was";
    EXPECT_TRUE(tio.c_lflag & ECHO);
}

// A BBS that hands the door a pty still holding the end of the Enter that
// chose it (Synchronet's standard I/O mode leaves the LF of a CR LF), or a key
// typed before the door started: the caller still sees the whole logon screen.
TEST_F(DoorE2E, TypeAheadDoesNotCutTheLogonScreenShort) {
    std::string logon = "%CLS";
    for (int i = 1; i <= 12; ++i) logon += "logon line " + std::to_string(i) + "\r\n";
    logon += "THE LAST LINE\r\n";
    for (const char* ahead : {"\n", "\r\n", "x"}) {
        TempDir dir;
        Node(dir, MakeDoorSys("COM1:", 38400, "Sam", 30), MakeConfig("Test BBS", "HELLO3.BBS"));
        dir.Write("MLOGON.ASC", logon);
        RunOptions options;
        options.CallerOnStdio = true;
        options.SysopConsole = false;
        options.TypeAhead = ahead;
        DoorRun run(dir.Path(), options);
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text();
        EXPECT_TRUE(run.CallerScreen.Contains("THE LAST LINE")) << run.CallerScreen.Text();
        EXPECT_TRUE(run.CallerScreen.Contains("logon line 1")) << run.CallerScreen.Text();
        run.Caller("k");
        ASSERT_TRUE(run.WaitForCaller(Question));
        run.Caller("n");
        EXPECT_EQ(run.WaitExit(), 0);
    }
}

TEST_F(DoorE2E, CallerOnAnInheritedRawSocket) {
    Files(MakeDoorSys("COM1:", 38400, "Sam", 30));
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    RunOptions options;
    options.CallerFd = sv[0];
    options.InheritFd = sv[1];
    options.Env = {"TARNWICK_COM1=fd:3"};
    auto run = Start(options);
    ToQuestion(*run);
    run->Caller("y");
    ASSERT_TRUE(run->WaitForCaller("Zidorez az Ovar Uverad Door"));
    run->HangUp();
    EXPECT_EQ(run->WaitExit(), 10);
}

TEST_F(DoorE2E, CallerThroughARealTelnetClient) {
    if (access("/usr/bin/telnet", X_OK) != 0) GTEST_SKIP() << "no telnet client";
    Files(MakeDoorSys("COM1:", 38400, "Sam", 30));
    int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    listen(listener, 1);

    RunOptions client;
    client.Command = {"telnet", "127.0.0.1", std::to_string(ntohs(addr.sin_port))};
    client.CallerOnStdio = true;
    client.SysopConsole = false;
    DoorRun telnet(Dir.Path(), client);
    int conn = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(conn, 0);
    close(listener);

    RunOptions door;
    door.InheritFd = conn;
    door.CallerLine = false;
    door.Env = {"TARNWICK_COM1=telnet:3"};
    DoorRun run(Dir.Path(), door);
    auto both = [&](const std::function<bool()>& done) {
        return telnet.WaitFor([&] {
            run.Pump(0);
            return done();
        });
    };
    ASSERT_TRUE(both([&] { return telnet.CallerScreen.Contains("Paused"); }))
        << telnet.CallerScreen.Text();
    telnet.Caller("k");
    ASSERT_TRUE(both([&] { return telnet.CallerScreen.Contains(Question); }))
        << telnet.CallerScreen.Text();
    telnet.Caller("y");
    ASSERT_TRUE(both([&] { return telnet.CallerScreen.Contains("01:"); }))
        << telnet.CallerScreen.Text();
    // One Enter from the client (CR LF or CR NUL on the wire) is one new line.
    telnet.Caller("hello\r");
    ASSERT_TRUE(both([&] { return telnet.CallerScreen.Contains("02:"); }))
        << telnet.CallerScreen.Text();
    telnet.WaitFor(
        [&] {
            run.Pump(0);
            return false;
        },
        300);
    EXPECT_FALSE(telnet.CallerScreen.Contains("03:")) << telnet.CallerScreen.Text();
    telnet.Caller("\x1b");
    ASSERT_TRUE(both([&] { return telnet.CallerScreen.Contains("Command?"); }));
    telnet.Caller("s");
    ASSERT_TRUE(both([&] { return telnet.CallerScreen.Contains("Anonymous?"); }));
    telnet.Caller("n");
    EXPECT_EQ(run.WaitExit(), 0);
    EXPECT_NE(Dir.Read("HELLO3.BBS").find("@0F@hello\r\n"), std::string::npos);
}

}  // namespace
