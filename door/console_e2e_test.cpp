// The sysop's console on a Unix socket: attach, see the screen, detach, a
// second sysop turned away, ALT-P from the attached sysop, and a call with
// nobody attached.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";

// A sysop at the other end of the socket, with a real terminal emulator.
class Attached {
public:
    explicit Attached(const std::string& path) {
        Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, path.c_str());
        Connected = connect(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Attached() { Detach(); }
    void Detach() {
        if (Fd >= 0) close(Fd);
        Fd = -1;
    }
    void Pump() {
        char buf[65536];
        pollfd p = {Fd, POLLIN, 0};
        while (Fd >= 0 && poll(&p, 1, 0) > 0) {
            ssize_t n = read(Fd, buf, sizeof buf);
            if (n <= 0) {
                Closed = true;
                break;
            }
            Bytes.append(buf, size_t(n));
            Screen.Feed(std::string(buf, size_t(n)));
        }
    }
    void Type(const std::string& keys) {
        ASSERT_EQ(write(Fd, keys.data(), keys.size()), ssize_t(keys.size()));
    }
    int Fd = -1;
    bool Connected = false, Closed = false;
    std::string Bytes;
    VtScreen Screen;
};

class ConsoleSocketE2E : public ::testing::Test {
protected:
    void SetUp() override {
        Dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 60));
        Dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
        Dir.Write("MLOGON.ASC", "%CLSWelcome to the wall\r\n");
        Socket = Dir.File("console.sock");
    }
    std::unique_ptr<DoorRun> Start() {
        RunOptions options;
        options.ConsoleSetting = "unix:" + Socket;
        return std::make_unique<DoorRun>(Dir.Path(), options);
    }
    bool Until(DoorRun& run, Attached& sysop, const std::function<bool()>& done) {
        return run.WaitFor([&] {
            sysop.Pump();
            return done();
        });
    }
    TempDir Dir;
    std::string Socket;
};

TEST_F(ConsoleSocketE2E, AttachSeeDetachAndPunt) {
    auto run = Start();
    ASSERT_TRUE(run->WaitForCaller("Press a key"));
    struct stat st;
    ASSERT_EQ(stat(Socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u) << "owner only";

    {
        Attached sysop(Socket);
        ASSERT_TRUE(sysop.Connected);
        ASSERT_TRUE(Until(*run, sysop, [&] { return sysop.Screen.Contains("TL = 60"); }))
            << sysop.Screen.Text();
        EXPECT_EQ(sysop.Screen.Row(2), "Welcome to the wall") << "the screen as it is";
        EXPECT_TRUE(sysop.Screen.Contains("ALT-C = CHAT  ALT-P = PUNT"));

        Attached second(Socket);
        ASSERT_TRUE(Until(*run, second, [&] { return second.Closed; }));
        EXPECT_NE(second.Bytes.find("Another sysop is attached"), std::string::npos);

        // Live: the caller goes on and the sysop sees it.
        run->Caller("k");
        ASSERT_TRUE(Until(*run, sysop, [&] { return sysop.Screen.Contains(Question); }))
            << sysop.Screen.Text();
    }
    // Detached: the call goes on.
    run->Caller("y");
    ASSERT_TRUE(run->WaitForCaller("CTRL-Q to quote"));
    run->Caller("hello");
    ASSERT_TRUE(run->WaitForCaller("hello"));

    Attached again(Socket);
    ASSERT_TRUE(again.Connected);
    ASSERT_TRUE(Until(*run, again, [&] { return again.Screen.Contains("01: hello"); }))
        << again.Screen.Text();
    again.Type("\x1bp");  // ALT-P
    EXPECT_EQ(run->WaitExit(), 3);
    EXPECT_NE(stat(Socket.c_str(), &st), 0) << "the socket is removed at exit";
}

// The attached sysop's terminal is asked its size; one that answers 80x24
// gets both bars, the bottom one on its last row, and the size notice in the
// top bar's row for a while. The answer is rows first, but tmux gives the
// columns first: an answer with more rows than columns is taken the other
// way round.
TEST_F(ConsoleSocketE2E, AnAttachedTerminalThatGivesItsSizeGetsBothBars) {
    struct Case {
        const char* Name;
        std::string Answer;
    } cases[] = {{"rows first", "\x1b[8;24;80t"},
                 {"columns first, as tmux answers", "\x1b[8;80;24t"}};
    for (const auto& c : cases) {
        SetUp();
        auto run = Start();
        ASSERT_TRUE(run->WaitForCaller("Press a key")) << c.Name;
        Attached sysop(Socket);
        ASSERT_TRUE(sysop.Connected) << c.Name;
        ASSERT_TRUE(Until(*run, sysop, [&] {
            return sysop.Bytes.find("\x1b[18t") != std::string::npos;
        })) << c.Name;
        sysop.Screen.Resize(24, 80);
        sysop.Type(c.Answer);
        run->Caller("k");  // the next redraw
        // Resizing the emulator moved its old rows up: wait for the door's own
        // redraw, which puts the notice where the top bar is.
        ASSERT_TRUE(Until(*run, sysop,
                          [&] {
                              return sysop.Screen.Row(1).find("This terminal is 80x24") !=
                                     std::string::npos;
                          }))
            << c.Name << "\n"
            << sysop.Screen.Text();
        ASSERT_TRUE(Until(*run, sysop,
                          [&] { return sysop.Screen.Row(24).rfind(" USER: Sam Sysop", 0) == 0; }))
            << c.Name << "\n"
            << sysop.Screen.Text();
        // The answer was no key: the question is still waiting for Y or N.
        EXPECT_TRUE(run->Running()) << c.Name;
        run->Caller("y");
        ASSERT_TRUE(run->WaitForCaller("01:")) << c.Name;
        EXPECT_TRUE(
            Until(*run, sysop,
                  [&] { return sysop.Screen.Row(1).find("Tarnwick v1.08") != std::string::npos; }))
            << c.Name << ": the bar comes back";
        run->Signal(SIGTERM);
        run->WaitExit();
    }
}

// Something else at the socket's path is left alone and named: the call goes
// on without a sysop's screen.
TEST_F(ConsoleSocketE2E, SomethingElseAtThePathIsNamed) {
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Make;
        std::string Said;
    } cases[] = {
        {"a regular file",
         [](const std::string& p) { ASSERT_EQ(close(creat(p.c_str(), 0600)), 0); },
         "a regular file is there"},
        {"a symbolic link",
         [](const std::string& p) { ASSERT_EQ(symlink("/nowhere", p.c_str()), 0); },
         "a symbolic link is there"},
        {"a folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); },
         "a folder is there"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        SetUp();
        Socket = dir.File("console.sock");
        c.Make(Socket);
        auto run = Start();
        ASSERT_TRUE(run->WaitForCaller("Press a key")) << c.Name;
        EXPECT_NE(run->Stderr.find(c.Said), std::string::npos) << c.Name << ": " << run->Stderr;
        struct stat st;
        EXPECT_EQ(lstat(Socket.c_str(), &st), 0) << c.Name << ": left where it was";
        run->Caller("k");
        ASSERT_TRUE(run->WaitForCaller(Question)) << c.Name;
        run->Caller("n");
        EXPECT_EQ(run->WaitExit(), 0) << c.Name;
    }
}

TEST_F(ConsoleSocketE2E, ACallWithNobodyAttachedRunsUnchanged) {
    auto run = Start();
    ASSERT_TRUE(run->WaitForCaller("Press a key"));
    run->Caller("k");
    ASSERT_TRUE(run->WaitForCaller(Question));
    run->Caller("y");
    ASSERT_TRUE(run->WaitForCaller("CTRL-Q to quote"));
    run->Caller("no sysop here\x1b");
    ASSERT_TRUE(run->WaitForCaller("ontinue"));
    run->WaitFor([] { return false; }, 50);
    run->Caller("s");
    ASSERT_TRUE(run->WaitForCaller("(Y/N):"));
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_NE(Dir.Read("HELLO3.BBS").find("@0F@no sysop here\r\n"), std::string::npos);
    struct stat st;
    EXPECT_NE(stat(Socket.c_str(), &st), 0);
}

}  // namespace
