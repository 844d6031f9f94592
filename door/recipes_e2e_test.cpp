// The ways a Linux BBS starts a native door that the other end-to-end tests do
// not already try: a door that connects to the BBS (tcp:), and a one-door
// board where socat starts the door per connection through the wrapper script.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";

int Listener(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    listen(fd, 4);
    *port = ntohs(addr.sin_port);
    return fd;
}

// Reads a socket as the caller's terminal would, until text has come (5 s at most).
bool ReadUntil(int fd, std::string& got, const std::string& text) {
    for (int i = 0; i < 500 && got.find(text) == std::string::npos; ++i) {
        pollfd p = {fd, POLLIN, 0};
        char buf[4096];
        if (poll(&p, 1, 10) > 0) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
    }
    return got.find(text) != std::string::npos;
}

int AcceptWithin(int listener, int ms) {
    pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

TEST(RecipesE2E, ADoorThatConnectsToTheBbs) {
    TempDir dir;
    dir.Write("door.sys", MakeDoorSys("COM1:", 38400, "Sam", 30, "GR", "\n"));
    dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
    dir.Write("MLOGON.ASC", "%CLSHello over TCP\r\n");
    int port = 0;
    int listener = Listener(&port);
    ASSERT_GE(listener, 0);
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Env = {"TARNWICK_COM1=tcp:127.0.0.1:" + std::to_string(port)};
    DoorRun door(dir.Path(), options);
    int conn = AcceptWithin(listener, 5000);
    close(listener);
    ASSERT_GE(conn, 0) << door.Stderr;
    // The BBS's end of the connection.
    std::string got;
    auto until = [&](const std::string& text) { return ReadUntil(conn, got, text); };
    ASSERT_TRUE(until("Press a key")) << got;
    EXPECT_NE(got.find("Hello over TCP"), std::string::npos);
    ASSERT_EQ(write(conn, "k", 1), 1);
    ASSERT_TRUE(until("next caller? :"));
    ASSERT_EQ(write(conn, "n", 1), 1);
    EXPECT_EQ(door.WaitExit(), 0);
    close(conn);
}

// Connecting to a listener on the loopback, retried while it starts.
int ConnectTo(int port) {
    for (int i = 0; i < 100; ++i) {
        int conn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(port));
        if (connect(conn, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return conn;
        close(conn);
        usleep(20000);
    }
    return -1;
}

bool Send(int fd, const std::string& bytes) {
    return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// One door folder for every connection, a node folder of its own for each
// that is gone afterwards, and the last message shown before the door.
TEST(RecipesE2E, AOneDoorBoardUnderSocat) {
    if (access("/usr/bin/socat", X_OK) != 0) GTEST_SKIP() << "socat is not installed";
    TempDir home, nodes;
    home.Write("TARNWICK.CFG", MakeConfig("One Door BBS", home.File("HELLO3.BBS")));
    home.Write("MLOGON.ASC", "%CLSWelcome to a one-door board\r\n");
    int port = 0;
    int probe = Listener(&port);
    close(probe);
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Command = {"socat",
                       "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                       "SYSTEM:exec " + SourcePath("examples/tarnwick-node.sh") + " - telnet"};
    // The options go to both runs of the door: the --show and the call.
    options.Env = {"TARNWICK=" + BinaryPath("tarnwick"), "TARNWICK_HOME=" + home.Path(),
                   "TMPDIR=" + nodes.Path(), "TARNWICK_OPTIONS=--encoding utf8 --idle 10"};
    DoorRun socat(home.Path(), options);
    for (int call = 0; call < 2; ++call) {
        int conn = ConnectTo(port);
        ASSERT_GE(conn, 0) << socat.Stderr;
        std::string got;
        auto until = [&](const std::string& text) { return ReadUntil(conn, got, text); };
        if (call == 1) {
            // The message of the first caller, before the door.
            ASSERT_TRUE(until("left by")) << got << socat.Stderr;
            EXPECT_NE(got.find("hello from the first caller"), std::string::npos);
            EXPECT_NE(got.find("\xe2\x94\x80"), std::string::npos) << "the --show run in UTF-8 too";
            ASSERT_TRUE(until("Press a key"));
            ASSERT_TRUE(Send(conn, "k"));
            got.clear();
        }
        ASSERT_TRUE(until("Welcome to a one-door board")) << got << socat.Stderr;
        EXPECT_NE(got.find("\xff\xfb\x01"), std::string::npos)
            << "the door speaks telnet: WILL ECHO";
        ASSERT_TRUE(until("Press a key"));
        ASSERT_TRUE(Send(conn, "k"));
        ASSERT_TRUE(until(Question));
        EXPECT_NE(got.find("\xe2\x95\x90"), std::string::npos)
            << "the call in UTF-8, as TARNWICK_OPTIONS says";
        if (call == 0) {
            ASSERT_TRUE(Send(conn, "y"));
            ASSERT_TRUE(until("01"));
            usleep(50000);
            ASSERT_TRUE(Send(conn, "hello from the first caller"));
            ASSERT_TRUE(until("first caller"));
            ASSERT_TRUE(Send(conn, "\x1b"));
            ASSERT_TRUE(until("Command?"));
            usleep(50000);
            ASSERT_TRUE(Send(conn, "s"));
            ASSERT_TRUE(until("(Y/N):"));
            ASSERT_TRUE(Send(conn, "n"));
        } else {
            ASSERT_TRUE(Send(conn, "n"));
        }
        // The door ends after its closing pause and the connection closes.
        char buf[4096];
        pollfd p = {conn, POLLIN, 0};
        bool closed = false;
        for (int i = 0; i < 80 && !closed; ++i)
            if (poll(&p, 1, 100) > 0 && read(conn, buf, sizeof buf) <= 0) closed = true;
        EXPECT_TRUE(closed) << "call " << call << ": " << got << socat.Stderr;
        close(conn);
    }
    EXPECT_TRUE(home.Exists("RECALL.DAT")) << "one quote store, in the door's folder";
    int left = 0;
    for (int i = 0; i < 50; ++i) {
        left = 0;
        for (auto& e : std::filesystem::directory_iterator(nodes.Path())) left += e.is_directory();
        if (left == 0) break;
        usleep(20000);
    }
    EXPECT_EQ(left, 0) << "each call's node folder is removed";
}

// inetd starts the wrapper with the connection as its standard input and
// output, and cannot set variables itself: env sets TARNWICK_HOME, and the
// options follow the line on the wrapper's command line.
TEST(RecipesE2E, AOneDoorBoardUnderInetd) {
    TempDir home, nodes;
    home.Write("TARNWICK.CFG", MakeConfig("One Door BBS", home.File("HELLO3.BBS")));
    home.Write("MLOGON.ASC", "%CLSWelcome to a one-door board\r\n");
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.StdinFd = sv[0];
    options.StdoutFd = sv[0];
    options.CallerFd = sv[1];
    // As the service's line in inetd.conf: /usr/bin/env env TARNWICK_HOME=... tarnwick-node.sh -
    // telnet ...
    options.Command = {"/usr/bin/env",
                       "TARNWICK=" + BinaryPath("tarnwick"),
                       "TARNWICK_HOME=" + home.Path(),
                       "TMPDIR=" + nodes.Path(),
                       SourcePath("examples/tarnwick-node.sh"),
                       "-",
                       "telnet",
                       "--encoding=utf8",
                       "--idle=10"};
    DoorRun run(home.Path(), options);
    close(sv[0]);
    std::string got;
    auto until = [&](const std::string& text) { return ReadUntil(sv[1], got, text); };
    ASSERT_TRUE(until("Welcome to a one-door board")) << got << run.Stderr;
    ASSERT_TRUE(until("Press a key"));
    ASSERT_TRUE(Send(sv[1], "k"));
    ASSERT_TRUE(until(Question));
    EXPECT_NE(got.find("\xe2\x95\x90"), std::string::npos) << "--encoding=utf8 reached the door";
    ASSERT_TRUE(Send(sv[1], "n"));
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr;
    close(sv[1]);
    EXPECT_FALSE(home.Exists("DOOR.SYS")) << "the node folder was a scratch one";
}

std::string DropFile(const std::string& relative) {
    std::ifstream in(SourcePath("testing/dropfiles/" + relative), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Each BBS with drop files of its own writer: the door started exactly as
// its recipe in docs/recipes.md has it, in the folder the BBS chooses, on the
// drop file laid out as the BBS writes it.
TEST(RecipesE2E, EachBbsStartsTheDoorAsItsRecipeSays) {
    enum class Line { RawSocket, TelnetSocket, Stdio };
    struct Case {
        const char* Name;
        const char* Drop;      // in testing/dropfiles/
        const char* NodeName;  // the name the BBS gives it
        Line Kind;
        std::vector<std::string> Args;  // {home}, {drop}
        bool Script = false;            // through tarnwick-door.sh NODE SOCKET
        std::string Handle = "";        // the socket's number put in line 2, as the BBS would
        std::string Ini = "";           // the door folder's TARNWICK.INI, as the recipe has it
    } cases[] = {
        // Synchronet keeps 100 characters of a command line: the options
        // every node shares are in TARNWICK.INI.
        {"Synchronet, socket",
         "synchronet/DOOR32.SYS",
         "DOOR32.SYS",
         Line::RawSocket,
         {"--home", "{home}", "--line", "fd:3", "{drop}"},
         false,
         "",
         "idle = 10\ninput = utf8\n"},
        {"Synchronet, Standard I/O",
         "synchronet/stdio-mode/DOOR32.SYS",
         "DOOR32.SYS",
         Line::Stdio,
         {"--home", "{home}", "--clear", "ansi", "--line", "stdio", "{drop}"},
         false,
         "",
         "idle = 10\ninput = utf8\n"},
        {"ENiGMA, io: stdio",
         "enigma/door32.sys",
         "door32.sys",
         Line::Stdio,
         {"--home", "{home}", "--encoding", "utf8", "--idle", "5", "--line", "stdio", "{drop}"}},
        {"WWIV, socket handle",
         "wwiv/door.sys",
         "door.sys",
         Line::TelnetSocket,
         {"--home", "{home}", "--idle", "10", "--line", "telnet-passive:3", "{drop}"}},
        {"Magicka, the options in TARNWICK.INI",
         "magicka/door32.sys",
         "door32.sys",
         Line::TelnetSocket,
         {},
         true,
         "",
         "idle = 10\nencoding = utf8\n"},
        {"Maximus NG, xtern_door32",
         "maximus-ng/door32.sys",
         "door32.sys",
         Line::TelnetSocket,
         {"--home", "{home}", "--idle", "10", "{drop}"},
         false,
         "3"},
    };
    for (const auto& c : cases) {
        TempDir home, bbs;
        home.Write("TARNWICK.CFG", MakeConfig("Test BBS", home.File("HELLO3.BBS")));
        home.Write("MLOGON.ASC", "%CLSHello from the door folder\r\n");
        if (!c.Ini.empty()) home.Write("TARNWICK.INI", c.Ini);
        std::string nodeDir = bbs.Path() + "/node2";
        std::filesystem::create_directory(nodeDir);
        std::string drop = DropFile(c.Drop);
        ASSERT_FALSE(drop.empty()) << c.Name;
        if (!c.Handle.empty()) {
            size_t second = drop.find('\n') + 1;
            drop.replace(second, drop.find('\n', second) - second, c.Handle);
        }
        std::string dropPath = nodeDir + "/" + c.NodeName;
        std::ofstream(dropPath, std::ios::binary) << drop;
        RunOptions options;
        options.CallerLine = false;
        int sv[2] = {-1, -1};
        if (c.Kind == Line::Stdio) {
            options.CallerOnStdio = true;
        } else {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
            options.InheritFd = sv[0];
            options.CallerFd = sv[1];
        }
        if (c.Script) {
            options.Command = {SourcePath("examples/tarnwick-door.sh"), "2", "3"};
            options.Env = {"TARNWICK=" + BinaryPath("tarnwick"), "TARNWICK_HOME=" + home.Path(),
                           "TARNWICK_DROP_DIR=" + bbs.Path() + "/node%N"};
        }
        for (const auto& a : c.Args)
            options.Args.push_back(a == "{home}" ? home.Path() : a == "{drop}" ? dropPath : a);
        DoorRun run(nodeDir, options);
        ASSERT_TRUE(run.WaitForCaller("Press a key"))
            << c.Name << ": " << run.CallerScreen.Text() << run.Stderr;
        EXPECT_TRUE(run.CallerScreen.Contains("Hello from the door folder")) << c.Name;
        if (c.Kind != Line::Stdio) {
            EXPECT_EQ(run.CallerBytes.find("\xff\xfb"), std::string::npos)
                << c.Name << ": no telnet offers";
        }
        EXPECT_TRUE(run.WaitForSysop("USER: Jane Caller"))
            << c.Name << ": " << run.SysopScreen.Text();
        run.Caller("k");
        ASSERT_TRUE(run.WaitForCaller(Question)) << c.Name;
        bool utf8 = c.Ini.find("encoding = utf8") != std::string::npos ||
                    std::find(c.Args.begin(), c.Args.end(), "utf8") != c.Args.end();
        bool ansiClear = std::find(c.Args.begin(), c.Args.end(), "ansi") != c.Args.end();
        EXPECT_EQ(run.CallerBytes.find('\x0c') == std::string::npos, utf8 || ansiClear)
            << c.Name << ": the clear";
        if (utf8) {
            EXPECT_NE(run.CallerBytes.find("\xe2\x95\x90"), std::string::npos)
                << c.Name << ": the options reach the door";
        }
        run.Caller("n");
        EXPECT_EQ(run.WaitExit(), 0) << c.Name << ": " << run.Stderr;
        if (sv[1] >= 0) close(sv[1]);
        EXPECT_FALSE(std::filesystem::exists(nodeDir + "/RECALL.DAT"))
            << c.Name << ": nothing in the BBS's folder";
    }
}

// Magicka runs a program as "<command> <node> <socket>" and nothing else,
// from its menus and from bbs_run_door() in its Lua login script alike: the
// logon step is tarnwick-show.sh, and %N names each node's console socket,
// so that two callers logging on at once are each watched.
TEST(RecipesE2E, MagickaShowsTheMessageAtLogonOnTwoNodesAtOnce) {
    TempDir home, bbs;
    home.Write("TARNWICK.CFG", MakeConfig("Test BBS", home.File("HELLO3.BBS")));
    home.Write("MLOGON.ASC", "%CLSHello\r\n");
    home.Write("HELLO3.BBS", "@CLS@\r\n@0F@the message of the last caller\r\n@PAUSE@\r\n");
    struct Node {
        std::unique_ptr<DoorRun> Run;
        int Far = -1;
    } nodes[2];
    for (int n = 1; n <= 2; ++n) {
        std::string nodeDir = bbs.Path() + "/node" + std::to_string(n);
        std::filesystem::create_directory(nodeDir);
        std::string drop = DropFile("magicka/door32.sys");
        size_t second = drop.find('\n') + 1;
        drop.replace(second, drop.find('\n', second) - second, "3");
        std::ofstream(nodeDir + "/door32.sys", std::ios::binary) << drop;
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.InheritFd = sv[0];
        options.CallerFd = sv[1];
        options.Command = {SourcePath("examples/tarnwick-show.sh"), std::to_string(n), "3"};
        options.Env = {"TARNWICK=" + BinaryPath("tarnwick"), "TARNWICK_HOME=" + home.Path(),
                       "TARNWICK_DROP_DIR=" + bbs.Path() + "/node%N",
                       "TARNWICK_CONSOLE=unix:" + home.Path() + "/node%N.sock"};
        nodes[n - 1].Run = std::make_unique<DoorRun>(nodeDir, options);
    }
    for (int n = 1; n <= 2; ++n) {
        DoorRun& run = *nodes[n - 1].Run;
        ASSERT_TRUE(run.WaitForCaller("the message of the last caller")) << n << ": " << run.Stderr;
        ASSERT_TRUE(run.WaitForCaller("Press a key"));
        EXPECT_TRUE(std::filesystem::exists(home.File("node" + std::to_string(n) + ".sock"))) << n;
    }
    for (int n = 1; n <= 2; ++n) {
        DoorRun& run = *nodes[n - 1].Run;
        run.Caller("k");
        EXPECT_EQ(run.WaitExit(), 0) << n << ": " << run.Stderr;
        EXPECT_EQ(run.Stderr.find("in use"), std::string::npos) << n << ": " << run.Stderr;
        EXPECT_EQ(run.CallerBytes.find("Do you want to leave"), std::string::npos)
            << "a logon step, no call";
    }
    EXPECT_FALSE(std::filesystem::exists(home.File("node%N.sock")));
}

// DayDream writes the drop file beside the command and appends the node to
// its words: the wrapper takes the node last and names that node's own
// dorinfo file, though node 1's lies beside it, for the call and the logon
// step alike.
TEST(RecipesE2E, DayDreamsNodeIsTheLastWordAndNamesItsOwnDropFile) {
    TempDir home;
    home.Write("TARNWICK.CFG", MakeConfig("Dream Harbour", "HELLO3.BBS"));
    home.Write("MLOGON.ASC", "%CLSHello from DayDream\r\n");
    home.Write("dorinfo1.def", DropFile("daydream/dorinfo1.def"));
    home.Write("dorinfo2.def", DropFile("daydream/dorinfo2.def"));
    home.Write("tarnwick-daydream.sh", [] {
        std::ifstream in(SourcePath("examples/tarnwick-daydream.sh"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }());
    chmod(home.File("tarnwick-daydream.sh").c_str(), 0755);
    RunOptions options;
    options.CallerLine = false;
    options.CallerOnStdio = true;
    options.Command = {home.File("tarnwick-daydream.sh"), "2"};
    options.Env = {"TARNWICK=" + BinaryPath("tarnwick")};
    DoorRun run(home.Path(), options);
    ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text() << run.Stderr;
    EXPECT_TRUE(run.WaitForSysop("USER: BRAM OKAFOR")) << run.SysopScreen.Text();
    run.Caller("k");
    ASSERT_TRUE(run.WaitForCaller(Question));
    run.Caller("n");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr;
    auto logged = LogFields(TextLines(home.Read("TARNWICK.LOG")).back());
    EXPECT_EQ(logged["user"], "BRAM OKAFOR");
    EXPECT_EQ(logged["node"], "2");
}

}  // namespace
