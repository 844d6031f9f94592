// What the door finds in its folders and on its command line's far side is
// not the sysop's: records it left for itself, archive/, drop files, a
// caller's socket as standard error, locks that cannot be had. End to end on
// the real door.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/door_home.h"
#include "testing/e2e.h"

namespace fs = std::filesystem;

namespace {

const std::string Message = DoorHome::Message;

class TrustE2E : public DoorHome {};

// A record of a pending pair names whatever its writer wants: it is obeyed
// only where it names the pair's own files; a real removal's record is
// still completed.
TEST_F(TrustE2E, ASaveRecordThatNamesOtherFilesIsNotObeyed) {
    TempDir where;
    where.Write("c.txt", "a stranger's file");
    where.Write("file", "another");
    // printf 'tarnwick pending renames 1\n\0/some/where/c.txt\0/other/file\0/some/where/new\0'
    std::string record = std::string("tarnwick pending renames 1\n") + '\0' + where.File("c.txt") +
                         '\0' + where.File("file") + '\0' + where.File("new") + '\0';
    Home.Write("SAVE.PND", record);
    auto show = Call("Next Caller", {"--show"});
    EXPECT_EQ(show->WaitExit(), 0) << show->Stderr;
    EXPECT_EQ(where.Read("c.txt"), "a stranger's file");
    EXPECT_EQ(where.Read("file"), "another");
    EXPECT_FALSE(where.Exists("new"));
    EXPECT_FALSE(Home.Exists("SAVE.PND"));
    EXPECT_EQ(Home.Read("SAVE.PND.bad"), record);
    EXPECT_NE(show->Stderr.find("SAVE.PND was not obeyed"), std::string::npos) << show->Stderr;
    RunOutput check = Command({"--check"});
    EXPECT_EQ(check.Exit, 1);
    EXPECT_NE(check.Out.find("FAIL SAVE.PND.bad"), std::string::npos) << check.Out;

    // A removal killed between its two renames: RECALL.DAT gone, the
    // emptied message file still beside the old one.
    fs::remove(Home.File("SAVE.PND.bad"));
    Home.Write(Message, "the old message");
    Home.Write(".HELLO3.BBS.a1B2c3", "");
    Home.Write("SAVE.PND", std::string("tarnwick pending renames 1\n") + '\0' + "RECALL.DAT" +
                               '\0' + "./.HELLO3.BBS.a1B2c3" + '\0' + Message + '\0');
    auto next = Call("Next Caller", {"--show"});
    EXPECT_EQ(next->WaitExit(), 0) << next->Stderr;
    EXPECT_EQ(Home.Read(Message), "") << "the removal completed";
    EXPECT_FALSE(Home.Exists("SAVE.PND"));
    EXPECT_FALSE(Home.Exists("SAVE.PND.bad"));
}

// ABOUT.DAT in archive/ is anyone's who can write there: no byte of a name
// or a time in it acts on the sysop's terminal, and a NUL does not cut the
// row.
TEST_F(TrustE2E, TheListShowsNoControlFromTheArchive) {
    Saves("Jane Caller", "a message with a tail");
    auto list = ListedMessages(Command({"--list"}).Out);
    ASSERT_EQ(list.size(), 1u);
    std::string id = list[0].Id();
    std::string about = Home.Read("archive/" + id + "/ABOUT.DAT");
    ASSERT_EQ(about.size(), 348u);
    const std::string name = std::string("Jane\x1b[2J\x1b]0;pwn\x07", 16) + '\0' + "Caller\x7f";
    about[92] = char(name.size());
    about.replace(93, name.size(), name);
    const std::string time =
        "2026\x1b[31m\x9b"
        "2J";
    about[40] = char(time.size());
    about.replace(41, time.size(), time);
    Home.Write("archive/" + id + "/ABOUT.DAT", about);
    RunOutput shown = Command({"--list"});
    EXPECT_EQ(shown.Exit, 0) << shown.Err;
    for (unsigned char c : shown.Out)
        EXPECT_TRUE(c == '\n' || (c >= 32 && c != 127)) << int(c) << " in " << shown.Out;
    EXPECT_NE(shown.Out.find("Caller"), std::string::npos)
        << "the row goes on after the NUL: " << shown.Out;
    EXPECT_NE(shown.Out.find("a message with a tail"), std::string::npos) << shown.Out;
    EXPECT_NE(shown.Out.find("\xe2\x86\x90[2J"), std::string::npos)
        << "ESC shown as its glyph: " << shown.Out;
}

// A link in archive/ is no entry, whatever it is named: not listed, not
// restored (exit 1 and why), named by --check; and the next save's prune
// removes nothing through a link named as a save's leftover.
TEST_F(TrustE2E, ALinkInTheArchiveIsNoEntry) {
    Saves("Jane Caller", "the real one");
    std::string real = ListedMessages(Command({"--list"}).Out).at(0).Id();
    TempDir elsewhere;
    fs::copy(Home.File("archive/" + real), elsewhere.File("copy"));
    fs::create_directory_symlink(elsewhere.File("copy"), Home.File("archive/20200101-000000-n1"));
    fs::create_directory(elsewhere.File("precious"));
    elsewhere.Write("precious/file", "the sysop's");
    fs::create_directory_symlink(elsewhere.File("precious"),
                                 Home.File("archive/.20200101-000001-n1.AbC123"));

    EXPECT_EQ(ListedMessages(Command({"--list"}).Out).size(), 1u);
    RunOutput restore = Command({"--restore", "20200101-000000-n1"});
    EXPECT_EQ(restore.Exit, 1);
    EXPECT_NE(restore.Err.find("it is a link or no folder"), std::string::npos) << restore.Err;
    RunOutput check = Command({"--check"});
    EXPECT_NE(
        check.Out.find("warn archive/20200101-000000-n1: no message: it is a link or no folder"),
        std::string::npos)
        << check.Out;
    EXPECT_NE(check.Out.find("warn archive/.20200101-000001-n1.AbC123: no message"),
              std::string::npos)
        << check.Out;
    Saves("Bob Second", "a save that prunes", {"--keep", "1"});
    EXPECT_EQ(elsewhere.Read("precious/file"), "the sysop's");
    EXPECT_TRUE(elsewhere.Exists("copy/MESSAGE.BBS"));
    EXPECT_TRUE(fs::is_symlink(Home.File("archive/20200101-000000-n1")));
}

// A save killed between its pair and its records left archive/CURRENT and
// the published forms behind: the next call brings them up to date first,
// whatever its caller does; the logon step leaves them.
TEST_F(TrustE2E, APendingPublishIsCompletedByTheNextCall) {
    TempDir web;
    std::vector<std::string> publish = {"--publish", "text:" + web.File("msg.txt")};
    Saves("Jane Caller", "the message now", publish);
    std::string id = Home.Read("archive/CURRENT");
    ASSERT_FALSE(id.empty());
    std::string published = web.Read("msg.txt");
    ASSERT_NE(published.find("the message now"), std::string::npos);
    Home.Write("archive/CURRENT", "");
    web.Write("msg.txt", "a form of the call before");
    Home.Write("PUBLISH.PND", "tarnwick pending records 1\nsaved\n");

    std::vector<std::string> showArgs = publish;
    showArgs.insert(showArgs.begin(), "--show");
    auto show = Call("Next Caller", showArgs);
    ASSERT_TRUE(show->WaitForCaller("the message now"));
    show->Caller("k");
    EXPECT_EQ(show->WaitExit(), 0);
    EXPECT_TRUE(Home.Exists("PUBLISH.PND")) << "the logon step keeps no records";
    EXPECT_EQ(web.Read("msg.txt"), "a form of the call before");

    auto declines = Call("Next Caller", publish);
    ASSERT_TRUE(declines->WaitForCaller("Press a key"));
    declines->Caller("k");
    ASSERT_TRUE(declines->WaitForCaller("leave a message to the next caller?"));
    declines->Caller("n");
    EXPECT_EQ(declines->WaitExit(), 0) << declines->Stderr;
    EXPECT_FALSE(Home.Exists("PUBLISH.PND"));
    EXPECT_EQ(Home.Read("archive/CURRENT"), id);
    EXPECT_EQ(web.Read("msg.txt"), published);
}

// A link at a --publish path in a sticky folder that others may write is
// followed only as the kernel's protected_symlinks rule would have it: when
// it is the door's user's or the folder owner's.
TEST_F(TrustE2E, APublishedLinkInAStickyFolderIsFollowedOnlyAsTheKernelWould) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
    constexpr uid_t Other = 65534;
    struct Case {
        const char* Name;
        uid_t FolderOwner, LinkOwner;
        bool Followed;
    } cases[] = {
        {"another user's link", 0, Other, false},
        {"the door's user's link", 0, 0, true},
        {"the folder owner's link", Other, Other, true},
    };
    for (const auto& c : cases) {
        TempDir shared;
        ASSERT_EQ(chown(shared.Path().c_str(), c.FolderOwner, c.FolderOwner), 0);
        ASSERT_EQ(chmod(shared.Path().c_str(), 01777), 0);
        TempDir elsewhere;
        elsewhere.Write("victim", "precious");
        fs::create_symlink(elsewhere.File("victim"), shared.File("msg.txt"));
        Home.Write(Message, "a message to take down");
        ASSERT_EQ(lchown(shared.File("msg.txt").c_str(), c.LinkOwner, c.LinkOwner), 0);
        RunOutput removed = Command({"--remove", "--publish", "text:" + shared.File("msg.txt")});
        EXPECT_EQ(removed.Exit, 0) << c.Name << removed.Err;
        EXPECT_EQ(elsewhere.Read("victim"), c.Followed ? "" : "precious") << c.Name;
        EXPECT_EQ(removed.Err.find("cannot publish") != std::string::npos, !c.Followed)
            << c.Name << removed.Err;
        EXPECT_TRUE(fs::is_symlink(shared.File("msg.txt"))) << c.Name;
    }
}

// Under inetd standard error is the caller's socket: warnings, reasons for
// an end and the run-time report go to the log, never to the caller.
TEST_F(TrustE2E, NothingForTheSysopReachesTheCallersSocket) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        bool Saves;
        int Exit;
        std::string Logged, Field;
    } cases[] = {
        {"a form that cannot be written",
         {"--line", "stdio", "--publish", "html:/no/such/folder/x.html"},
         true,
         0,
         "cannot publish html:/no/such/folder/x.html",
         "warning"},
        {"a bad option",
         {"--line", "stdio", "--idle", "soon"},
         false,
         1,
         "--idle takes whole minutes",
         "error"},
        {"a line that cannot be used", {"--line", "telnet:9"}, false, 1, "telnet:9", "error"},
    };
    for (const auto& c : cases) {
        fs::remove(Home.File("TARNWICK.LOG"));
        TempDir node;
        node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Jane Caller", 60));
        int sv[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.StdinFd = options.StdoutFd = sv[0];
        options.StderrToStdout = true;
        options.CallerFd = sv[1];
        options.Args = {"--home", Home.Path()};
        options.Args.insert(options.Args.end(), c.Args.begin(), c.Args.end());
        options.Args.push_back(node.Path());
        DoorRun run(node.Path(), options);
        close(sv[0]);
        if (c.Saves) {
            CallerIntoEditor(run);
            CallerTypes(run, "hello", "hello");
            CallerSaves(run, "n");
        }
        EXPECT_EQ(run.WaitExit(), c.Exit) << c.Name;
        run.Pump(50);
        EXPECT_EQ(run.CallerBytes.find("tarnwick:"), std::string::npos)
            << c.Name << ": " << run.CallerBytes;
        EXPECT_EQ(run.CallerBytes.find(c.Logged), std::string::npos) << c.Name;
        auto logged = LastLogLine();
        EXPECT_NE(logged[c.Field].find(c.Logged), std::string::npos)
            << c.Name << ": " << Home.Read("TARNWICK.LOG");
        EXPECT_EQ(logged["exit"], std::to_string(c.Exit)) << c.Name;
    }
}

// A local call run from the sysop's own terminal: a run-time error is shown
// on the screen, which leaves it on the terminal as it gives it back, and
// not once more through standard error, which is the same terminal.
TEST_F(TrustE2E, ARunTimeErrorOnALocalCallIsShownOnce) {
    fs::remove(Home.File("MLOGON.ASC"));
    TempDir local;
    local.Write("DOOR.SYS", MakeDoorSys("COM0:", 0, "Sam Sysop", 60));
    RunOptions options;
    options.CallerLine = false;
    options.ConsoleOnStdio = true;
    options.Args = {"--home", Home.Path(), local.File("DOOR.SYS")};
    DoorRun run(Home.Path(), options);
    EXPECT_EQ(run.WaitExit(), 2);
    run.Pump(50);
    const std::string report = "Runtime error 002 at opening MLOGON.ASC.";
    int shown = 0;
    for (size_t at = run.SysopBytes.find(report); at != std::string::npos;
         at = run.SysopBytes.find(report, at + 1))
        ++shown;
    EXPECT_EQ(shown, 2) << "drawn on the screen, and left on the terminal once it is given back: "
                        << run.SysopBytes;
}

// Exit code 3 is the sysop's ALT-P, but also DOS error 3: the log tells
// them apart, and an error's line always says why.
TEST_F(TrustE2E, AnErrorIsLoggedAsOneWithItsReason) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::string> Env;
        int Exit;
        std::string Error;
    } cases[] = {
        {"a drop file in no folder", {"nodir/DOOR.SYS"}, {}, 3, "Runtime error 003 at opening "},
        {"a local call with no terminal",
         {"--console", "none", "LOCAL"},
         {},
         1,
         "a local call needs a terminal"},
    };
    TempDir local;
    local.Write("DOOR.SYS", MakeDoorSys("COM0:", 0, "Sam Sysop", 60));
    for (const auto& c : cases) {
        fs::remove(Home.File("TARNWICK.LOG"));
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--home", Home.Path()};
        for (const std::string& a : c.Args)
            options.Args.push_back(a == "LOCAL" ? local.File("DOOR.SYS") : a);
        DoorRun run(Home.Path(), options);
        EXPECT_EQ(run.WaitExit(), c.Exit) << c.Name << run.Stderr;
        auto logged = LastLogLine();
        EXPECT_EQ(logged["outcome"], "error") << c.Name;
        EXPECT_NE(logged["error"].find(c.Error), std::string::npos)
            << c.Name << ": " << Home.Read("TARNWICK.LOG");
    }
}

// The programs with their locks failing as a file system without them
// fails them (testing/shims/lockfail.cpp).
std::vector<std::string> FailingLocks(const std::string& which) {
    return {"LD_PRELOAD=" + BinaryPath("libtarnwick_lockfail.so"), "TARNWICK_FAIL_LOCKS=" + which,
            "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
}

// Where no lock can be had at all, a save writes nothing: run-time error 5,
// both files as they were.
TEST_F(TrustE2E, ASaveWithoutAnyLockWritesNothing) {
    Saves("Jane Caller", "the old message");
    std::string message = Home.Read(Message), quote = Home.Read("RECALL.DAT"),
                log = Home.Read("TARNWICK.LOG");
    auto run = Call("Bob Second", {}, FailingLocks("all"));
    CallerIntoEditor(*run);
    CallerTypes(*run, "a new message", "a new message");
    CallerCommand(*run, "s");
    ASSERT_TRUE(run->WaitForCaller("Anonymous? (Y/N):"));
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 5) << run->Stderr;
    EXPECT_NE(run->Stderr.find("Runtime error 005 at locking the folder of"), std::string::npos)
        << run->Stderr;
    EXPECT_EQ(Home.Read(Message), message);
    EXPECT_EQ(Home.Read("RECALL.DAT"), quote);
    EXPECT_FALSE(Home.Exists("SAVE.PND"));
    EXPECT_EQ(ListedMessages(Command({"--list"}).Out).size(), 1u);
    EXPECT_EQ(Home.Read("TARNWICK.LOG"), log)
        << "not even the log, whose lines go in under a lock too";
    RunOutput check = Command({"--check"}, FailingLocks("all"));
    EXPECT_EQ(check.Exit, 1);
    EXPECT_NE(
        check.Out.find("FAIL lock of the door's folder " + Home.Path() + ": cannot be locked"),
        std::string::npos)
        << check.Out;
    EXPECT_NE(check.Out.find("warn call log " + Home.File("TARNWICK.LOG") +
                             ": a line cannot be written now"),
              std::string::npos)
        << "as a call would find it: " << check.Out;
    EXPECT_NE(
        Command({"--check"}, FailingLocks("flock")).Out.find("ok   lock of the door's folder"),
        std::string::npos)
        << "without flock, as on NFS, the lock file's lock serves";
}

// On NFS a folder has no flock: the lock file's lock alone keeps nodes that
// save at once apart, and each pair is from one call.
TEST_F(TrustE2E, WithoutFlockTheLockFileStillKeepsSavesApart) {
    constexpr int Rounds = 3, Callers = 6;
    for (int round = 0; round < Rounds; ++round) {
        for (int code : CallersSaveAtOnce(Home.Path(), Callers, {}, FailingLocks("flock")))
            EXPECT_EQ(code, 0);
        std::string message = Home.Read(Message), quote = Home.Read("RECALL.DAT");
        size_t at = message.find("left by @0D@");
        ASSERT_NE(at, std::string::npos) << message;
        std::string author = message.substr(at + 12, message.find(" @01@", at) - at - 12);
        EXPECT_NE(quote.find(author), std::string::npos) << "round " << round << ": " << author;
        EXPECT_FALSE(Home.Exists("SAVE.PND"));
    }
    auto lines = TextLines(Home.Read("TARNWICK.LOG"));
    EXPECT_EQ(lines.size(), size_t(Rounds * Callers)) << "every line whole";
    for (const auto& line : lines) EXPECT_EQ(LogFields(line)["outcome"], "saved") << line;
}

}  // namespace
