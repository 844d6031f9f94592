// The door started as the Linux BBSes start native doors: a drop file named
// on the command line, a door folder of its own shared by every node,
// DOOR32.SYS with the caller's socket, the line and console as options, and
// the message shown to the next caller at logon.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";

std::string Door32Sys(int type, int handle, const std::string& name = "Jane Caller",
                      int minutes = 45, const std::string& emulation = "1") {
    return std::to_string(type) + "\r\n" + std::to_string(handle) +
           "\r\n38400\r\nTest BBS 1.0\r\n7\r\n" + name + "\r\n" + name + "\r\n30\r\n" +
           std::to_string(minutes) + "\r\n" + emulation + "\r\n2\r\n";
}

// One door folder and the node folders a BBS makes for its drop files.
class BbsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        Home.Write("TARNWICK.CFG", MakeConfig("Test BBS", Home.File("HELLO3.BBS")));
        Home.Write("MLOGON.ASC", "%CLSWelcome\r\n");
    }
    RunOptions Options(std::vector<std::string> args) {
        RunOptions options;
        options.Args = std::move(args);
        return options;
    }
    static bool IntoEditor(DoorRun& run) {
        return run.WaitForCaller("Press a key") && (run.Caller("k"), run.WaitForCaller(Question)) &&
               (run.Caller("y"), run.WaitForCaller("01:"));
    }
    static bool Save(DoorRun& run) {
        run.Caller("\x1b");
        if (!run.WaitForCaller("Command?")) return false;
        run.WaitFor([] { return false; }, 50);
        run.Caller("s");
        if (!run.WaitForCaller("Anonymous? (Y/N):")) return false;
        run.Caller("n");
        return run.WaitForCaller("Now returning to Test BBS...");
    }
    // What --render writes on standard output; status: its exit code.
    std::string Render(std::vector<std::string> args, int* status = nullptr) {
        RunOptions options = Options(std::move(args));
        options.CallerLine = false;
        options.SysopConsole = false;
        RunOutput run = RunForOutput(Node1.Path(), options);
        if (status) *status = run.Exit;
        EXPECT_EQ(run.Exit, 0) << run.Err;
        return run.Out;
    }
    TempDir Home, Node1, Node2;
};

// Every node starts the door in its own folder with --home naming the one
// door folder: node 2's CTRL-Q quotes node 1's message.
TEST_F(BbsE2E, NodesShareOneQuoteStore) {
    Node1.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Alice Able", 60, "GR", "\n"));
    Node2.Write("door32.sys", Door32Sys(0, -1, "Bob Baker"));
    {
        DoorRun first(Node1.Path(), Options({"--home", Home.Path(), Node1.File("DOOR.SYS")}));
        ASSERT_TRUE(IntoEditor(first)) << first.CallerScreen.Text() << first.Stderr;
        first.Caller("from node one");
        ASSERT_TRUE(first.WaitForCaller("from node one"));
        ASSERT_TRUE(Save(first));
        EXPECT_EQ(first.WaitExit(), 0);
    }
    EXPECT_TRUE(Home.Exists("RECALL.DAT"));
    EXPECT_FALSE(Node1.Exists("RECALL.DAT"));
    // Node 2: DOOR32.SYS, a local call, found in the folder given.
    RunOptions second = Options({"--home", Home.Path(), Node2.Path()});
    second.CallerLine = false;
    DoorRun run(Node2.Path(), second);
    // A screen update may arrive in pieces: wait for all of it.
    ASSERT_TRUE(run.WaitFor([&] {
        return run.SysopScreen.Contains("Press a key") &&
               run.SysopScreen.Contains("USER: Bob Baker");
    })) << run.SysopScreen.Text()
        << run.Stderr;
    run.Sysop("k");
    ASSERT_TRUE(run.WaitForSysop(Question));
    run.Sysop("y");
    ASSERT_TRUE(run.WaitForSysop("01:"));
    run.Sysop("\x11");
    ASSERT_TRUE(run.WaitForSysop("This quote from a message by Alice Able"))
        << run.SysopScreen.Text();
    EXPECT_TRUE(run.WaitForSysop("AA> from node one")) << run.SysopScreen.Text();
}

// Two nodes saving at the same moment into the one door folder: the message
// file and the quote store are each whole, each from one of them.
TEST_F(BbsE2E, NodesSavingAtOnceLeaveWholeFiles) {
    Node1.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Alice Able", 60));
    Node2.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Bob Baker", 60));
    DoorRun a(Node1.Path(), Options({"--home", Home.Path(), Node1.Path()}));
    DoorRun b(Node2.Path(), Options({"--home", Home.Path(), Node2.Path()}));
    for (DoorRun* run : {&a, &b}) {
        ASSERT_TRUE(IntoEditor(*run));
        run->Caller(run == &a ? "alpha text" : "bravo text");
        ASSERT_TRUE(run->WaitForCaller(run == &a ? "alpha text" : "bravo text"));
        run->Caller("\x1b");
        ASSERT_TRUE(run->WaitForCaller("Command?"));
        run->WaitFor([] { return false; }, 50);
        run->Caller("s");
        ASSERT_TRUE(run->WaitForCaller("Anonymous? (Y/N):"));
    }
    a.Caller("n");
    b.Caller("n");
    EXPECT_EQ(a.WaitExit(), 0);
    EXPECT_EQ(b.WaitExit(), 0);
    std::string message = Home.Read("HELLO3.BBS"), recall = Home.Read("RECALL.DAT");
    bool alpha = message.find("alpha text") != std::string::npos,
         bravo = message.find("bravo text") != std::string::npos;
    EXPECT_NE(alpha, bravo) << message;
    EXPECT_EQ(message.compare(message.size() - 9, 9, "@PAUSE@\r\n"), 0);
    EXPECT_EQ(recall.size(), 25602u);
    EXPECT_TRUE(recall.find("alpha text") != std::string::npos ||
                recall.find("bravo text") != std::string::npos);
}

// DOOR32.SYS comm type 2: the caller's own telnet connection, spoken
// passively: no offers of the door's own, the caller's negotiation answered
// and taken out, 0xFF escaped.
TEST_F(BbsE2E, Door32TelnetSocketIsSpokenPassively) {
    Home.Write("MLOGON.ASC", "%CLSWelcome \xFF\r\n");
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    Node1.Write("DOOR32.SYS", Door32Sys(2, 3));
    RunOptions options = Options({"--home", Home.Path(), Node1.File("DOOR32.SYS")});
    options.InheritFd = sv[0];
    options.CallerFd = sv[1];
    options.CallerLine = false;
    DoorRun run(Node1.Path(), options);
    ASSERT_TRUE(run.WaitFor([&] {
        return run.CallerBytes.find("Press a key") != std::string::npos;
    })) << run.CallerBytes
        << run.Stderr;
    EXPECT_EQ(run.CallerBytes.find("\xff\xfb"), std::string::npos) << "no WILL of the door's own";
    EXPECT_EQ(run.CallerBytes.find("\xff\xfd"), std::string::npos) << "no DO of the door's own";
    EXPECT_NE(run.CallerBytes.find("Welcome \xff\xff"), std::string::npos) << "0xFF escaped";
    run.Caller("\xff\xfd\x18k");  // DO TTYPE, then a key
    ASSERT_TRUE(run.WaitFor([&] { return run.CallerBytes.find(Question) != std::string::npos; }));
    EXPECT_NE(run.CallerBytes.find("\xff\xfc\x18"), std::string::npos) << "WONT TTYPE";
    run.Caller("y");
    ASSERT_TRUE(run.WaitForCaller("01:")) << run.CallerScreen.Text() << run.Stderr;
    run.Caller("typed");
    ASSERT_TRUE(run.WaitFor([&] { return run.CallerBytes.find("typed") != std::string::npos; }));
    run.HangUp();
    EXPECT_EQ(run.WaitExit(), 10);
    close(sv[0]);
}

// The forms of the line: DOOR32.SYS types 0 and 1, --line over a type 0 with
// handle -1 (Synchronet's Standard I/O mode, ENiGMA's every file), and the
// lines that cannot be used, each with exit 1 and its reason.
TEST_F(BbsE2E, LinesFromTheDropFileAndTheCommandLine) {
    {
        // Type 1: an inherited descriptor, taken raw.
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        Node1.Write("DOOR32.SYS", Door32Sys(1, 3));
        RunOptions options = Options({"--home", Home.Path(), Node1.Path()});
        options.InheritFd = sv[0];
        options.CallerFd = sv[1];
        options.CallerLine = false;
        DoorRun run(Node1.Path(), options);
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.Stderr;
        EXPECT_EQ(run.CallerBytes.find('\xff'), std::string::npos) << "no telnet on a raw line";
        run.HangUp();
        EXPECT_EQ(run.WaitExit(), 10);
    }
    // --line makes the call remote on that line: over type 0 with handle -1,
    // and over a DOOR32.SYS that names no usable connection.
    struct LineCase {
        int Type, Handle;
        bool SeeSpeed;
    } lineCases[] = {{0, -1, true}, {7, 2, false}};
    for (const auto& c : lineCases) {
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        Node1.Write("DOOR32.SYS", Door32Sys(c.Type, c.Handle));
        RunOptions options = Options({"--home", Home.Path(), "--line", "fd:3", Node1.Path()});
        options.InheritFd = sv[0];
        options.CallerFd = sv[1];
        options.CallerLine = false;
        DoorRun run(Node1.Path(), options);
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << c.Type << run.Stderr;
        if (c.SeeSpeed) {
            EXPECT_TRUE(run.WaitForSysop("BAUD: 38400")) << "a remote call";
        }
        run.HangUp();
        EXPECT_EQ(run.WaitExit(), 10) << c.Type;
    }
    // What descriptor 3 of the door is: nothing, a pipe's write end, its read end.
    enum Inherited { NoFd, PipeWriteEnd, PipeReadEnd };
    struct Bad {
        const char* Name;
        std::vector<std::string> Args;
        std::string DropFile;
        const char* Reason;
        Inherited Fd3 = NoFd;
    } bad[] = {
        {"a refused tcp:", {"--line", "tcp:127.0.0.1:1"}, "", "cannot connect to 127.0.0.1:1"},
        {"a missing device", {"--line", "/dev/no-such-tty"}, "", "cannot open /dev/no-such-tty"},
        {"a descriptor not open", {"--line", "fd:57"}, "", "descriptor 57 is not open"},
        {"a malformed descriptor", {"--line", "telnet:x"}, "", "\"x\" is no descriptor number"},
        {"tcp: without a port", {"--line", "tcp:localhost"}, "", "names no port"},
        {"type 2 without a handle", {}, Door32Sys(2, -1), "no handle for it"},
        {"an unknown comm type", {}, Door32Sys(7, 3), "comm type 7"},
        {"comm type -1", {}, Door32Sys(-1, 3), "comm type -1"},
        {"type 2 and no handle line", {}, "2\r\n", "no handle line"},
        {"type 1 and no handle line", {}, "1", "no handle line"},
        {"type 1 on the BBS's standard error",
         {},
         Door32Sys(1, 2),
         "handle 2 for the caller, which is not open for reading"},
        {"type 1 on a pipe's write end",
         {},
         Door32Sys(1, 3),
         "which is not open for reading",
         PipeWriteEnd},
        {"type 2 on a pipe",
         {},
         Door32Sys(2, 3),
         "handle 3 for the caller, which is no socket",
         PipeReadEnd},
        {"type 1 on a closed descriptor",
         {},
         Door32Sys(1, 9),
         "handle 9 for the caller, which is not open"},
    };
    for (const auto& b : bad) {
        TempDir node;
        node.Write(b.DropFile.empty() ? "DOOR.SYS" : "DOOR32.SYS",
                   b.DropFile.empty() ? MakeDoorSys("COM1:", 38400, "Sam", 30) : b.DropFile);
        std::vector<std::string> args = {"--home", Home.Path()};
        args.insert(args.end(), b.Args.begin(), b.Args.end());
        args.push_back(node.Path());
        RunOptions options = Options(args);
        options.CallerLine = false;
        int pipeFds[2] = {-1, -1};
        if (b.Fd3 != NoFd) {
            ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
            options.InheritFd = b.Fd3 == PipeWriteEnd ? pipeFds[1] : pipeFds[0];
        }
        DoorRun run(node.Path(), options);
        for (int fd : pipeFds)
            if (fd >= 0 && fd != options.InheritFd) close(fd);
        EXPECT_EQ(run.WaitExit(), 1) << b.Name;
        EXPECT_NE(run.Stderr.find(b.Reason), std::string::npos) << b.Name << ": " << run.Stderr;
        EXPECT_EQ(run.Stderr.find('\n'), run.Stderr.size() - 1) << b.Name << ": one line";
    }
}

// A node folder with only the DORINFOn.DEF a board writes: the call starts
// with the caller's name and minutes from it.
TEST_F(BbsE2E, ADorinfoOnlyFolderStartsACall) {
    struct Case {
        const char* File;
        const char* User;
        const char* Minutes;
    } cases[] = {
        {"enigma/DORINFO2.DEF", "Jane Jane", "546"},
        {"magicka/dorinfo1.def", "Jane Caller", "45"},
        {"maximus-ng/Dorinfo1.Def", "JANE CALLER", "45"},
        {"synchronet/DORINFO2.DEF", "JANE CALLER", "45"},
        {"wwiv/dorinfo1.def", "JANE CALLER", "44"},
    };
    for (const auto& c : cases) {
        std::ifstream in(SourcePath("testing/dropfiles/") + c.File, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(bytes.empty()) << c.File;
        TempDir node;
        std::string name = std::string(c.File).substr(std::string(c.File).rfind('/') + 1);
        node.Write(name, bytes);
        RunOptions options = Options({"--home", Home.Path(), node.Path()});
        options.CallerLine = false;
        options.CallerOnStdio = true;
        DoorRun run(node.Path(), options);
        std::string status = std::string("USER: ") + c.User;
        ASSERT_TRUE(run.WaitFor([&] {
            return run.SysopScreen.Contains(status) &&
                   run.SysopScreen.Contains(std::string("TL = ") + c.Minutes);
        })) << c.File
            << "\n"
            << run.SysopScreen.Text() << run.Stderr;
        EXPECT_TRUE(run.WaitForCaller("Press a key")) << c.File;
        run.HangUp();
        EXPECT_EQ(run.WaitExit(), 10) << c.File;
    }
}

// A drop file copied under a name of its own is read by what its lines hold,
// the node of a DORINFOn.DEF is the n of its name, and one that fails names
// the layout it was read as.
TEST_F(BbsE2E, ADropFileIsReadByItsLinesWhereItsNameSaysNothing) {
    TempDir node;
    node.Write("door32.sys.node1", Door32Sys(0, -1, "Jane Caller", 45));
    RunOptions options =
        Options({"--home", Home.Path(), "--line", "stdio", node.File("door32.sys.node1")});
    options.CallerLine = false;
    options.CallerOnStdio = true;
    DoorRun run(node.Path(), options);
    ASSERT_TRUE(run.WaitFor([&] { return run.SysopScreen.Contains("USER: Jane Caller"); }))
        << run.SysopScreen.Text() << run.Stderr;
    EXPECT_TRUE(run.SysopScreen.Contains("TL = 45"));
    run.HangUp();
    EXPECT_EQ(run.WaitExit(), 10);
    node.Write("callinfo", "2\r\n5\r\nfast\r\n");
    RunOptions broken = Options({"--home", Home.Path(), "--line", "stdio", node.File("callinfo")});
    broken.CallerLine = false;
    broken.CallerOnStdio = true;
    DoorRun failed(node.Path(), broken);
    EXPECT_EQ(failed.WaitExit(), 106);
    EXPECT_NE(failed.Stderr.find("(read as DOOR32.SYS)"), std::string::npos) << failed.Stderr;
}

// A folder without a drop file says what it looked for; a word with one dash
// is an option, not a drop file.
TEST_F(BbsE2E, NoDropFileAndUnknownOptions) {
    {
        RunOptions options = Options({"--home", Home.Path(), Node1.Path()});
        options.CallerLine = false;
        DoorRun run(Node1.Path(), options);
        EXPECT_EQ(run.WaitExit(), 2);
        EXPECT_NE(run.Stderr.find(
                      "Runtime error 002 at finding DOOR32.SYS, DOOR.SYS or DORINFOn.DEF in " +
                      Node1.Path() + "."),
                  std::string::npos)
            << run.Stderr;
    }
    {
        RunOptions options = Options({"-L"});
        options.CallerLine = false;
        DoorRun run(Node1.Path(), options);
        EXPECT_EQ(run.WaitExit(), 1);
        EXPECT_NE(run.Stderr.find("unknown option '-L'"), std::string::npos) << run.Stderr;
        EXPECT_NE(run.Stderr.find("--help"), std::string::npos) << run.Stderr;
    }
}

// A port with no setting is standard input and output: closed, it is no line.
TEST_F(BbsE2E, AClosedStandardInputIsNoLine) {
    Node1.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam", 30));
    RunOptions options;
    options.CallerLine = false;
    options.Command = {
        "/bin/sh",   "-c",        "exec \"$0\" \"$@\" 0<&-", BinaryPath("tarnwick"), "--home",
        Home.Path(), Node1.Path()};
    DoorRun run(Node1.Path(), options);
    EXPECT_EQ(run.WaitExit(), 1);
    EXPECT_NE(run.Stderr.find("standard input is not open for reading"), std::string::npos)
        << run.Stderr;
}

// The next caller sees the message: --show at logon, with colours for a
// caller with graphics and without them for one without; --render gives an
// ANSI file that shows the same.
TEST_F(BbsE2E, TheNextCallerSeesTheMessage) {
    std::string message = "@CLS@\r\n@0E@yellow @0B@cyan\r\n@PAUSE@\r\n";
    Home.Write("HELLO3.BBS", message);
    Node1.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam", 30));
    {
        DoorRun run(Node1.Path(), Options({"--show", "--home", Home.Path(), Node1.Path()}));
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text() << run.Stderr;
        EXPECT_EQ(run.CallerScreen.Row(2), "yellow cyan");
        EXPECT_EQ(run.CallerScreen.BrightForeground(1, 2), 14);
        EXPECT_EQ(run.CallerScreen.BrightForeground(8, 2), 11);
        EXPECT_TRUE(run.Running()) << "the pause waits for a key";
        run.Caller("k");
        EXPECT_EQ(run.WaitExit(), 0);
        EXPECT_EQ(run.CallerBytes.find("@0E@"), std::string::npos);
    }
    {
        TempDir node;
        node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam", 30, "NG"));
        DoorRun run(node.Path(), Options({"--show", "--home", Home.Path(), node.Path()}));
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.Stderr;
        EXPECT_EQ(run.CallerBytes.find("\x1b["), std::string::npos)
            << "no colour for a caller without graphics";
        EXPECT_NE(run.CallerBytes.find("yellow cyan"), std::string::npos);
        run.Caller("k");
        EXPECT_EQ(run.WaitExit(), 0);
    }
    {
        // No message yet: nothing shown, exit 0.
        TempDir empty;
        empty.Write("TARNWICK.CFG", MakeConfig("Test BBS", empty.File("HELLO3.BBS")));
        DoorRun run(Node1.Path(), Options({"--show", "--home", empty.Path(), Node1.Path()}));
        EXPECT_EQ(run.WaitExit(), 0);
        EXPECT_EQ(run.CallerBytes, "");
    }
    std::string ansi = Render({"--render", Home.File("HELLO3.BBS")});
    VtScreen screen;
    screen.FeedCp437(ansi);
    EXPECT_EQ(screen.Row(2), "yellow cyan") << ansi;
    EXPECT_EQ(screen.BrightForeground(1, 2), 14);
    EXPECT_EQ(screen.BrightForeground(8, 2), 11);
    EXPECT_EQ(ansi.find("PAUSE"), std::string::npos) << "the pause is the BBS's";
    EXPECT_EQ(ansi.substr(ansi.size() - 4), "\x1b[0m") << "the colours end with the file";
}

// Only the door's own clear (the first line) and pause (the last line) act on
// the next caller's screen: a caller's macros in an older file, and control
// characters of a file edited by hand, reach nobody.
TEST_F(BbsE2E, AMessageCannotControlTheNextCallersTerminal) {
    Home.Write(
        "HELLO3.BBS",
        std::string("@CLS@\r\n@0F@a@PAUSE@b@CLS@c\x07\x0e\x05\x00\x1b[2J\td\r\n@PAUSE@\r\n", 47));
    Node1.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam", 30));
    DoorRun run(Node1.Path(), Options({"--show", "--home", Home.Path(), Node1.Path()}));
    ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text() << run.Stderr;
    EXPECT_EQ(run.CallerScreen.Row(2), "abc[2Jd");
    run.Caller("k");
    EXPECT_EQ(run.WaitExit(), 0);
    EXPECT_EQ(run.CallerBytes.find("Press a key"), run.CallerBytes.rfind("Press a key"))
        << "one pause";
    for (char c : {'\x07', '\x0e', '\x05', '\x00', '\t'})
        EXPECT_EQ(run.CallerBytes.find(c), std::string::npos) << int(c);
    EXPECT_EQ(run.CallerBytes.find('\x0c'), run.CallerBytes.rfind('\x0c')) << "one clear";
    std::string ansi = Render({"--render", Home.File("HELLO3.BBS")});
    for (char c : {'\x07', '\x0e', '\x05', '\x00', '\t', '\x0c'})
        EXPECT_EQ(ansi.find(c), std::string::npos) << int(c);
    EXPECT_EQ(ansi.find("\x1b[2J"), ansi.rfind("\x1b[2J")) << "one clear";
}

// --render in UTF-8, and with no message yet.
TEST_F(BbsE2E, RenderInUtf8AndWithNoMessage) {
    Home.Write("HELLO3.BBS", "@CLS@\r\n@0E@\xC4\xCD caf\x82\r\n@PAUSE@\r\n");
    std::string cp437 = Render({"--render", Home.File("HELLO3.BBS")});
    std::string utf8 = Render({"--render", Home.File("HELLO3.BBS"), "--encoding", "utf8"});
    EXPECT_NE(cp437.find("\xC4\xCD caf\x82"), std::string::npos);
    EXPECT_NE(utf8.find("\u2500\u2550 caf\u00e9"), std::string::npos) << utf8;
    VtScreen screen;
    screen.Feed(utf8);
    EXPECT_EQ(screen.Row(2), "\u2500\u2550 caf\u00e9");
    EXPECT_EQ(screen.BrightForeground(1, 2), 14);
    int status = -1;
    EXPECT_EQ(Render({"--render", Home.File("NONE.BBS")}, &status), "");
    EXPECT_EQ(status, 0);
}

}  // namespace
