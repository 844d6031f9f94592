// Faults on the real door: the caller gone or the door ended by a signal at
// every kind of wait, saves that cannot be completed, and a door killed in the
// middle of a save. Nothing is lost: the files are the old ones or the new
// ones, whole, and the sysop's terminal is given back.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <time.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "testing/e2e.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WITHOUT_FAKETIME() \
    GTEST_SKIP() << "libfaketime cannot be preloaded under AddressSanitizer"
#else
#define SKIP_WITHOUT_FAKETIME() (void)0
#endif

const char* FakeTimeLibrary();

const std::string Question = "Do you want to leave a message to the next caller? :";
const std::string OldMessage = "the message of an earlier caller";
const std::string OldQuote(25602, 'q');

void Prepare(const TempDir& dir, const std::string& messagePath = "HELLO3.BBS") {
    dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 60));
    dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", messagePath));
    dir.Write("MLOGON.ASC", "%CLSHello\r\n");
    dir.Write("HELLO3.BBS", OldMessage);
    dir.Write("RECALL.DAT", OldQuote);
}

bool Step(DoorRun& run, const std::string& send, const std::string& until) {
    if (!send.empty()) {
        run.WaitFor([] { return false; }, 30);
        run.Caller(send);
    }
    return until.empty() || run.WaitForCaller(until);
}

// Brings the door to one of its waits.
using Reach = std::function<bool(DoorRun&)>;

struct Wait {
    const char* Name;
    Reach Get;
};

bool ToEditor(DoorRun& run) {
    return Step(run, "", "Press a key") && Step(run, "k", Question) &&
           Step(run, "y", "CTRL-Q to quote") && run.WaitFor([&] {
               return run.CallerBytes.size() > 6 &&
                      run.CallerBytes.compare(run.CallerBytes.size() - 6, 6, "\x1b[0;1m") == 0;
           });
}

const Wait Waits[] = {
    {"the pause", [](DoorRun& run) { return Step(run, "", "Press a key"); }},
    {"the question",
     [](DoorRun& run) { return Step(run, "", "Press a key") && Step(run, "k", Question); }},
    {"the editor", [](DoorRun& run) { return ToEditor(run) && Step(run, "typed", "typed"); }},
    {"the command prompt",
     [](DoorRun& run) { return ToEditor(run) && Step(run, "x\x1b", "ontinue"); }},
    {"the anonymous question",
     [](DoorRun& run) {
         return ToEditor(run) && Step(run, "x\x1b", "ontinue") && Step(run, "s", "(Y/N):");
     }},
    {"the Edit line input",
     [](DoorRun& run) {
         return ToEditor(run) && Step(run, "x\x1b", "ontinue") && Step(run, "e", "line #:");
     }},
    {"the chat",
     [](DoorRun& run) {
         if (!ToEditor(run)) return false;
         run.Sysop(
             "\x1b"
             "c");
         return run.WaitForCaller("chat mode...");
     }},
};

TEST(FaultE2E, TheCallerGoneOrASignalAtEveryWait) {
    struct End {
        const char* Name;
        int Signal;  // 0: the caller hangs up
    } ends[] = {{"hang-up", 0}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto& wait : Waits) {
        for (const auto& end : ends) {
            TempDir dir;
            Prepare(dir);
            DoorRun run(dir.Path());
            ASSERT_TRUE(wait.Get(run)) << wait.Name << ": " << run.CallerScreen.Text();
            if (end.Signal)
                run.Signal(end.Signal);
            else
                run.HangUp();
            EXPECT_EQ(run.WaitExit(), 10) << wait.Name << ", " << end.Name;
            EXPECT_EQ(dir.Read("HELLO3.BBS"), OldMessage) << wait.Name << ", " << end.Name;
            EXPECT_EQ(dir.Read("RECALL.DAT"), OldQuote) << wait.Name << ", " << end.Name;
            EXPECT_NE(run.SysopBytes.rfind("\x1b[?1049l"), std::string::npos)
                << "the sysop's terminal is given back: " << wait.Name << ", " << end.Name;
        }
    }
}

bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag;
}

// A crash must not leave a terminal raw: the caller's (on standard input or a
// serial device) and the sysop's are each put back as the door found them.
// The settings of a pty's slave are read through its master.
TEST(FaultE2E, AFatalSignalGivesBackEveryTerminal) {
    struct Case {
        const char* Name;
        bool OnStdio;
        int Signal;
    } cases[] = {{"device, SIGSEGV", false, SIGSEGV},
                 {"stdio, SIGSEGV", true, SIGSEGV},
                 {"stdio, SIGABRT", true, SIGABRT},
                 {"device, SIGBUS", false, SIGBUS}};
    for (const auto& c : cases) {
        TempDir dir;
        Prepare(dir);
        RunOptions options;
        options.CallerOnStdio = c.OnStdio;
        DoorRun run(dir.Path(), options);
        termios lineBefore{}, consoleBefore{};
        ASSERT_EQ(tcgetattr(run.LineMaster(), &lineBefore), 0) << c.Name;
        ASSERT_EQ(tcgetattr(run.ConsoleMaster(), &consoleBefore), 0) << c.Name;
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << c.Name;
        termios lineDuring{};
        ASSERT_EQ(tcgetattr(run.LineMaster(), &lineDuring), 0);
        EXPECT_FALSE(SameSettings(lineBefore, lineDuring))
            << c.Name << ": the door sets the line up";
        run.Signal(c.Signal);
        EXPECT_EQ(run.WaitExit(), 128 + c.Signal) << c.Name;
        termios lineAfter{}, consoleAfter{};
        ASSERT_EQ(tcgetattr(run.LineMaster(), &lineAfter), 0);
        ASSERT_EQ(tcgetattr(run.ConsoleMaster(), &consoleAfter), 0);
        EXPECT_TRUE(SameSettings(lineBefore, lineAfter)) << c.Name << ": the caller's terminal";
        EXPECT_TRUE(SameSettings(consoleBefore, consoleAfter))
            << c.Name << ": the sysop's terminal";
    }
}

// A small file system of our own, where one can be mounted (as root).
class Mount {
public:
    explicit Mount(const std::string& options) {
        if (geteuid() != 0) return;
        Ok = mount("tarnwick-test", Dir.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Mount() {
        if (Ok) umount2(Dir.Path().c_str(), MNT_DETACH);
    }
    void ReadOnly() {
        mount(nullptr, Dir.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    }
    bool Ok = false;
    TempDir Dir;
};

void SaveAndExpect(const TempDir& node, int code, const std::string& name,
                   const std::string& messageFolder) {
    DoorRun run(node.Path());
    ASSERT_TRUE(ToEditor(run)) << name;
    ASSERT_TRUE(Step(run, "a new message", "a new message")) << name;
    ASSERT_TRUE(Step(run, "\x1b", "ontinue")) << name;
    ASSERT_TRUE(Step(run, "s", "(Y/N):")) << name;
    run.Caller("n");
    EXPECT_EQ(run.WaitExit(), code) << name;
    char report[40];
    std::snprintf(report, sizeof report, "Runtime error %03d", code);
    EXPECT_NE(run.Stderr.find(report), std::string::npos) << name << ": " << run.Stderr;
    std::ifstream in(messageFolder + "/HELLO3.BBS", std::ios::binary);
    std::string message((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(message, OldMessage) << name;
}

TEST(FaultE2E, ASaveThatCannotBeCompletedLeavesTheOldFilesWhole) {
    {
        TempDir node;
        Prepare(node, "missing\\HELLO3.BBS");
        SaveAndExpect(node, 3, "a missing folder", node.Path());
        EXPECT_EQ(node.Read("HELLO3.BBS"), OldMessage);
    }
    {
        TempDir node;
        Prepare(node);
        chmod(node.File("HELLO3.BBS").c_str(), 0444);
        SaveAndExpect(node, 5, "a write-protected message file", node.Path());
    }
    {
        TempDir node;
        Prepare(node);
        chmod(node.File("RECALL.DAT").c_str(), 0444);
        SaveAndExpect(node, 5, "a write-protected quote store", node.Path());
        EXPECT_EQ(node.Read("RECALL.DAT"), OldQuote);
    }
    {
        Mount full("size=96k");
        if (!full.Ok) GTEST_SKIP() << "no tmpfs can be mounted here";
        Prepare(full.Dir);
        // Fill the file system to the last block.
        std::string filler(100 * 1024, 'f');
        std::ofstream(full.Dir.File("filler"), std::ios::binary) << filler;
        SaveAndExpect(full.Dir, 101, "a full disk", full.Dir.Path());
        EXPECT_EQ(full.Dir.Read("RECALL.DAT"), OldQuote);
    }
    {
        // The message file's folder is read-only; the node folder is not (the
        // door opens its TARNWICK.CFG for writing, so it needs that much).
        Mount ro("size=1m");
        if (!ro.Ok) GTEST_SKIP() << "no tmpfs can be mounted here";
        ro.Dir.Write("HELLO3.BBS", OldMessage);
        ro.ReadOnly();
        TempDir node;
        Prepare(node, ro.Dir.File("HELLO3.BBS"));
        SaveAndExpect(node, 5, "a read-only folder", ro.Dir.Path());
    }
}

// Temporary files of saves in dir, by their names.
std::vector<std::string> Temporaries(const TempDir& dir) {
    std::vector<std::string> found;
    for (auto& e : std::filesystem::directory_iterator(dir.Path())) {
        std::string name = e.path().filename().string();
        if (name.rfind(".HELLO3.BBS.", 0) == 0 || name.rfind(".RECALL.DAT.", 0) == 0)
            found.push_back(name);
    }
    return found;
}

void SaveOnce(const TempDir& dir, const std::string& text) {
    DoorRun run(dir.Path());
    ASSERT_TRUE(ToEditor(run));
    ASSERT_TRUE(Step(run, text, text));
    ASSERT_TRUE(Step(run, "\x1b", "ontinue"));
    ASSERT_TRUE(Step(run, "s", "(Y/N):"));
    run.Caller("n");
    EXPECT_EQ(run.WaitExit(), 0);
}

// The logon step (--show), which shows the message to the caller.
void ShowOnce(const TempDir& dir) {
    RunOptions options;
    options.Args = {"--show"};
    DoorRun run(dir.Path(), options);
    // An old message here has no pause of its own; a new one waits for a key.
    run.WaitFor([&] { return run.CallerScreen.Contains("Press a key") || !run.Running(); }, 4000);
    if (run.Running()) run.Caller("k");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr;
}

TEST(FaultE2E, KilledInTheMiddleOfASaveEachFileIsOldOrNew) {
    std::string newMessage;
    int oldSeen = 0, newSeen = 0;
    TempDir dir;  // one node folder for every kill, as on a board
    for (int delayUs = 0; delayUs <= 24000; delayUs += 1500) {
        Prepare(dir);
        DoorRun run(dir.Path());
        ASSERT_TRUE(ToEditor(run));
        ASSERT_TRUE(Step(run, "a new message", "a new message"));
        ASSERT_TRUE(Step(run, "\x1b", "ontinue"));
        ASSERT_TRUE(Step(run, "s", "(Y/N):"));
        run.Caller("n");
        usleep(useconds_t(delayUs));
        run.Signal(SIGKILL);
        run.WaitExit();
        std::string message = dir.Read("HELLO3.BBS"), quote = dir.Read("RECALL.DAT");
        bool oldMessage = message == OldMessage;
        bool newOne = message.rfind("@CLS@\r\n", 0) == 0 && message.size() > 9 &&
                      message.compare(message.size() - 9, 9, "@PAUSE@\r\n") == 0;
        EXPECT_TRUE(oldMessage || newOne) << delayUs << ": " << message;
        EXPECT_EQ(quote.size(), 25602u) << delayUs;
        EXPECT_TRUE(quote == OldQuote ||
                    quote.find("This quote from a message by") != std::string::npos)
            << delayUs;
        oldSeen += oldMessage;
        newSeen += newOne;
        // No half-written temporary file is taken for the real one.
        for (const char* name : {"HELLO3.BBS", "RECALL.DAT"}) EXPECT_TRUE(dir.Exists(name)) << name;
        // One run later (here the logon step), both files are from one call.
        ShowOnce(dir);
        message = dir.Read("HELLO3.BBS");
        quote = dir.Read("RECALL.DAT");
        EXPECT_EQ(message == OldMessage, quote == OldQuote)
            << delayUs << ": the pair is from one call";
        EXPECT_FALSE(dir.Exists("SAVE.PND")) << delayUs;
    }
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
    RecordProperty("temporaries_left_by_kills", int(Temporaries(dir).size()));
    // The next save clears what the killed ones left (a kill leaves one about
    // once in two hundred; these two stand for the ones this run missed).
    dir.Write(".HELLO3.BBS.Kx7Qp2", "half a message");
    dir.Write(".RECALL.DAT.a9B8c7", "half a record");
    SaveOnce(dir, "after the kills");
    EXPECT_TRUE(Temporaries(dir).empty()) << Temporaries(dir).front();
    EXPECT_NE(dir.Read("HELLO3.BBS").find("after the kills"), std::string::npos);
}

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Another program (a stopped node) holds the door folder's lock while the
// door saves: the door waits, and an end signal or the caller's hang-up still
// ends it within a second, with 10 and the files as they were.
TEST(FaultE2E, ASaveWaitingForALockStillEndsOnASignalOrAHangUp) {
    struct End {
        const char* Name;
        int Signal;  // 0: the caller hangs up
    } ends[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"hang-up", 0}};
    for (const auto& end : ends) {
        TempDir dir;
        Prepare(dir);
        int held = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(flock(held, LOCK_EX), 0);
        DoorRun run(dir.Path());
        ASSERT_TRUE(ToEditor(run)) << end.Name;
        ASSERT_TRUE(Step(run, "a new message", "a new message")) << end.Name;
        ASSERT_TRUE(Step(run, "\x1b", "ontinue")) << end.Name;
        ASSERT_TRUE(Step(run, "s", "(Y/N):")) << end.Name;
        run.Caller("n");
        ASSERT_TRUE(run.WaitForCaller("Now returning to Test BBS...")) << end.Name;
        run.WaitFor([] { return false; }, 300);
        EXPECT_TRUE(run.Running()) << end.Name << ": waiting for the lock";
        int64_t sent = NowMs();
        if (end.Signal)
            run.Signal(end.Signal);
        else
            run.HangUp();
        EXPECT_EQ(run.WaitExit(3000), 10) << end.Name;
        EXPECT_LT(NowMs() - sent, 1000) << end.Name;
        close(held);
        EXPECT_EQ(dir.Read("HELLO3.BBS"), OldMessage) << end.Name;
        EXPECT_EQ(dir.Read("RECALL.DAT"), OldQuote) << end.Name;
    }
}

// A lock that another program never lets go ends the save after 30 s with
// the run-time error report, access denied, and the files as they were. The
// clock runs ten times as fast.
TEST(FaultE2E, ALockNeverLetGoEndsTheSaveWithFive) {
    SKIP_WITHOUT_FAKETIME();
    const char* faketime = FakeTimeLibrary();
    if (!faketime) GTEST_SKIP() << "libfaketime is not installed";
    TempDir dir;
    Prepare(dir);
    int held = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    RunOptions options;
    options.Env = {std::string("LD_PRELOAD=") + faketime, "FAKETIME=+0 x10"};
    DoorRun run(dir.Path(), options);
    ASSERT_TRUE(ToEditor(run));
    ASSERT_TRUE(Step(run, "a new message", "a new message"));
    ASSERT_TRUE(Step(run, "\x1b", "ontinue"));
    ASSERT_TRUE(Step(run, "s", "(Y/N):"));
    run.Caller("n");
    EXPECT_EQ(run.WaitExit(8000), 5);
    EXPECT_NE(run.Stderr.find("Runtime error 005 at locking the folder of RECALL.DAT."),
              std::string::npos)
        << run.Stderr;
    close(held);
    EXPECT_EQ(dir.Read("HELLO3.BBS"), OldMessage);
    EXPECT_EQ(dir.Read("RECALL.DAT"), OldQuote);
}

// Where a file is to be read, a named pipe is refused at once (it would hold
// the open until a writer came): the run-time error report, access denied.
TEST(FaultE2E, ANamedPipeIsNoFileToRead) {
    {
        TempDir dir;
        Prepare(dir);
        std::filesystem::remove(dir.File("MLOGON.ASC"));
        ASSERT_EQ(mkfifo(dir.File("MLOGON.ASC").c_str(), 0600), 0);
        DoorRun run(dir.Path());
        EXPECT_EQ(run.WaitExit(3000), 5);
        EXPECT_NE(run.Stderr.find("Runtime error 005 at opening MLOGON.ASC."), std::string::npos)
            << run.Stderr;
    }
    {
        TempDir dir;
        ASSERT_EQ(mkfifo(dir.File("PIPE.BBS").c_str(), 0600), 0);
        RunOptions options;
        options.Args = {"--render", dir.File("PIPE.BBS")};
        options.CallerLine = false;
        options.SysopConsole = false;
        DoorRun run(dir.Path(), options);
        EXPECT_EQ(run.WaitExit(3000), 5);
        EXPECT_NE(run.Stderr.find("Runtime error 005"), std::string::npos) << run.Stderr;
    }
}

// Files that a sysop shares between nodes with symbolic links stay shared: a
// save writes the link's target, and the link stays a link.
TEST(FaultE2E, SavesWriteThroughSymbolicLinks) {
    TempDir shared, node;
    Prepare(node);
    shared.Write("HELLO3.BBS", OldMessage);
    shared.Write("RECALL.DAT", OldQuote);
    shared.Write("TARNWICK.CFG", MakeConfig("Test BBS", node.File("MSGLINK")));
    for (const char* name : {"RECALL.DAT", "TARNWICK.CFG"}) {
        std::filesystem::remove(node.File(name));
        std::filesystem::create_symlink(shared.File(name), node.File(name));
    }
    std::filesystem::create_symlink(shared.File("HELLO3.BBS"), node.File("MSGLINK"));
    SaveOnce(node, "through the link");
    for (const char* name : {"RECALL.DAT", "TARNWICK.CFG", "MSGLINK"})
        EXPECT_TRUE(std::filesystem::is_symlink(node.File(name))) << name;
    EXPECT_NE(shared.Read("HELLO3.BBS").find("through the link"), std::string::npos);
    EXPECT_NE(shared.Read("RECALL.DAT").find("through the link"), std::string::npos);
}

// A caller who types but never reads fills the line: the door must still
// end on time, on the sysop's ALT-P, and when the line takes nothing for a
// minute. The clock runs ten times as fast (libfaketime), the pty or socket
// of the caller is never read, and the caller types as fast as it can.
const char* FakeTimeLibrary() {
    const char* faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    return access(faketime, R_OK) == 0 ? faketime : nullptr;
}

enum class LineKind { Device, Stdio, Telnet };
enum class Ending { TimeRunsOut, AltP, Stalled };

void NeverReads(Ending how, int code, std::initializer_list<LineKind> lines) {
    const char* faketime = FakeTimeLibrary();
    if (!faketime) GTEST_SKIP() << "libfaketime is not installed";
    signal(SIGPIPE, SIG_IGN);  // the caller's socket outlives the door
    for (LineKind line : lines) {
        const char* name = line == LineKind::Device  ? "device pty"
                           : line == LineKind::Stdio ? "stdio pty"
                                                     : "telnet";
        TempDir dir;
        Prepare(dir);
        // One minute left that ends 30 s (3 s real) in; or plenty of time.
        int minutes = how == Ending::TimeRunsOut ? 1 : 60;
        dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", minutes));
        RunOptions options;
        options.Env = {
            std::string("LD_PRELOAD=") + faketime,
            how == Ending::TimeRunsOut ? "FAKETIME=@2026-12-22 12:00:30 x10" : "FAKETIME=+0 x10"};
        int sv[2] = {-1, -1};
        if (line == LineKind::Stdio) options.CallerOnStdio = true;
        if (line == LineKind::Telnet) {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
            options.InheritFd = sv[0];
            options.CallerFd = sv[1];
            options.Env.push_back("TARNWICK_COM1=telnet:3");
        }
        DoorRun run(dir.Path(), options);
        ASSERT_TRUE(ToEditor(run)) << name;
        run.StopReadingCaller();
        int fd = run.LineMaster();
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        // Letters and Backspaces: the editor stays on its first line, echoing
        // for ever, however much arrives.
        std::string flood;
        while (flood.size() < 4096) flood += "ab\b\b";
        bool punted = false;
        for (int i = 0; i < 4000 && run.Running(); ++i) {
            if (how != Ending::Stalled || i < 300) {
                ssize_t n = write(fd, flood.data(), flood.size());
                (void)n;
            }
            run.Pump(5);
            if (how == Ending::AltP && i == 200) {
                run.Sysop("\x1bp");
                punted = true;
            }
        }
        EXPECT_EQ(run.WaitExit(2000), code) << name;
        if (how == Ending::AltP) {
            EXPECT_TRUE(punted) << name << ": ended before ALT-P";
        }
        EXPECT_EQ(dir.Read("HELLO3.BBS"), OldMessage) << name;
        if (sv[1] >= 0) close(sv[1]);
    }
}

TEST(FaultE2E, ACallerWhoNeverReadsStillRunsOutOfTime) {
    SKIP_WITHOUT_FAKETIME();
    NeverReads(Ending::TimeRunsOut, 10, {LineKind::Device, LineKind::Stdio, LineKind::Telnet});
}

TEST(FaultE2E, ACallerWhoNeverReadsIsStillPuntedByAltP) {
    SKIP_WITHOUT_FAKETIME();
    NeverReads(Ending::AltP, 3, {LineKind::Device, LineKind::Stdio, LineKind::Telnet});
}

TEST(FaultE2E, ALineThatTakesNothingForAMinuteIsALostCarrier) {
    SKIP_WITHOUT_FAKETIME();
    NeverReads(Ending::Stalled, 10, {LineKind::Stdio, LineKind::Telnet});
}

// The sysop's ALT-P is never lost to a caller who types a megabyte a second.
TEST(FaultE2E, AltPDuringACallerFloodEndsTheCallAtOnce) {
    TempDir dir;
    Prepare(dir);
    DoorRun run(dir.Path());
    ASSERT_TRUE(ToEditor(run));
    int fd = run.LineMaster();
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string flood;
    while (flood.size() < 4096) flood += "ab\b\b";
    int64_t sent = 0, punt = -1;
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    auto ms = [&] {
        clock_gettime(CLOCK_MONOTONIC, &now);
        return int64_t(now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    };
    while (run.Running() && ms() < 10000) {
        ssize_t n = write(fd, flood.data(), flood.size());
        if (n > 0) sent += n;
        run.Pump(4);  // about 1 MB/s at most, and the echo read back
        if (punt < 0 && ms() >= 1000) {
            run.Sysop("\x1bp");
            punt = ms();
        }
    }
    EXPECT_EQ(run.WaitExit(2000), 3);
    ASSERT_GE(punt, 0);
    RecordProperty("caller_bytes_per_second", int(sent * 1000 / (ms() > 0 ? ms() : 1)));
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(ms() - punt, 1000) << "ALT-P took effect within a second";
#endif
}

}  // namespace
