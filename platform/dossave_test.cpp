#include "platform/dossave.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/halt.h"
#include "platform/wait.h"
#include "testing/fakes.h"

namespace fs = std::filesystem;

namespace {

class DosSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/tarnwick-dossave-XXXXXX";
        Folder = mkdtemp(templ);
        char buf[4096];
        Previous = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(Folder.c_str()), 0);
        DosSaveReset();
    }
    void TearDown() override {
        ASSERT_EQ(chdir(Previous.c_str()), 0);
        fs::remove_all(Folder);
        DosSaveReset();
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Files whose names begin with a dot: the temporaries of saves.
    int Hidden(const std::string& folder = ".") {
        int n = 0;
        for (auto& e : fs::directory_iterator(folder)) n += e.path().filename().string()[0] == '.';
        return n;
    }
    std::string Folder, Previous;
};

TEST_F(DosSaveTest, ReplaceKeepsOldFileUntilTheNewOneIsWhole) {
    Write("MSG", "old content that is longer");
    chmod("MSG", 0640);
    EXPECT_EQ(DosReplaceFile("MSG", "new", 3), DosOk);
    EXPECT_EQ(Read("MSG"), "new");
    struct stat st;
    stat("MSG", &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    chmod("MSG", 0444);
    EXPECT_EQ(DosReplaceFile("MSG", "newer", 5), DosAccessDenied);
    EXPECT_EQ(Read("MSG"), "new");

    EXPECT_EQ(DosReplaceFile("missing/MSG", "x", 1), DosPathNotFound);
    EXPECT_EQ(DosReplaceFile("EMPTY", "", 0), DosOk);
    EXPECT_EQ(fs::file_size("EMPTY"), 0u);
    // No temporary file is left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(".")) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0);
}

// A save through a symbolic link replaces the link's target, beside it; the
// link stays, so every holder of the link sees the new text.
TEST_F(DosSaveTest, ReplaceWritesThroughLinks) {
    fs::create_directory("shared");
    Write("shared/MSG", "old");
    fs::create_symlink("shared/MSG", "LINK");       // relative
    fs::create_symlink(Folder + "/LINK", "LINK2");  // absolute, to a link
    fs::create_symlink("shared/NEW", "DANGLING");   // to a file not made yet
    EXPECT_EQ(DosReplaceFile("LINK2", "new", 3), DosOk);
    EXPECT_TRUE(fs::is_symlink("LINK"));
    EXPECT_TRUE(fs::is_symlink("LINK2"));
    EXPECT_EQ(Read("shared/MSG"), "new");
    EXPECT_EQ(DosReplaceFile("DANGLING", "made", 4), DosOk);
    EXPECT_TRUE(fs::is_symlink("DANGLING"));
    EXPECT_EQ(Read("shared/NEW"), "made");
    EXPECT_EQ(DosLinkTarget("LINK2"), Folder + "/shared/MSG");
    EXPECT_EQ(DosLinkTarget("LINK"), "./shared/MSG");
    DosFolderLock lock;
    EXPECT_EQ(DosLockFolderOf("LINK", &lock), DosOk);
    EXPECT_GE(lock.LockFile, 0);
    DosUnlock(lock);
}

// Temporary files that a killed save left: the next save of the same file
// removes its own, and nobody else's.
TEST_F(DosSaveTest, ReplaceRemovesOnlyItsOwnStaleTemporaries) {
    Write("MSG", "old");
    const char* stale[] = {".MSG.a1B2c3", ".MSG.ZZZZZZ"};
    const char* others[] = {".MSG.abc", ".MSG.abcdefg", ".OTHER.a1B2c3", ".MSG.ab-cde",
                            "MSG.a1B2c3"};
    for (const char* name : stale) Write(name, "half");
    for (const char* name : others) Write(name, "keep");
    EXPECT_EQ(DosReplaceFile("MSG", "new", 3), DosOk);
    for (const char* name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    for (const char* name : others) EXPECT_EQ(Read(name), "keep") << name;
    EXPECT_EQ(Read("MSG"), "new");
}

TEST_F(DosSaveTest, RewriteInPlaceKeepsTheFileItself) {
    Write("CFG", "a longer old record");
    struct stat st;
    stat("CFG", &st);
    ino_t before = st.st_ino;
    EXPECT_EQ(DosRewriteInPlace("CFG", "short", 5), DosOk);
    EXPECT_EQ(Read("CFG"), "short");
    stat("CFG", &st);
    EXPECT_EQ(st.st_ino, before);
    chmod("CFG", 0444);
    EXPECT_EQ(DosRewriteInPlace("CFG", "x", 1), DosAccessDenied);
    EXPECT_EQ(DosRewriteInPlace("NONE", "x", 1), DosFileNotFound);
}

// Two files as one: both new, or, when either cannot be written, both old.
TEST_F(DosSaveTest, APairIsReplacedAsOne) {
    fs::create_directory("other");
    Write("QUOTE", "old quote");
    Write("other/MSG", "old message");
    DosReplacement quote{"QUOTE", "new quote", 9}, message{"other/MSG", "new message", 11};
    EXPECT_EQ(DosReplacePair("PENDING", quote, message), DosOk);
    EXPECT_EQ(Read("QUOTE"), "new quote");
    EXPECT_EQ(Read("other/MSG"), "new message");
    EXPECT_FALSE(fs::exists("PENDING"));
    EXPECT_EQ(Hidden() + Hidden("other"), 0);

    struct Case {
        const char* Name;
        std::string MessagePath;
        bool FirstFailed;
        int Code;
    } cases[] = {{"the second's folder is missing", "nowhere/MSG", false, DosPathNotFound},
                 {"the second is write-protected", "other/LOCKED", false, DosAccessDenied}};
    Write("other/LOCKED", "kept");
    chmod("other/LOCKED", 0444);
    for (const auto& c : cases) {
        DosReplacement q{"QUOTE", "newer", 5}, m{c.MessagePath, "newer", 5};
        EXPECT_EQ(DosReplacePair("PENDING", q, m), c.Code) << c.Name;
        EXPECT_EQ(q.Failed, c.FirstFailed) << c.Name;
        EXPECT_TRUE(m.Failed) << c.Name;
        EXPECT_EQ(Read("QUOTE"), "new quote") << c.Name << ": the first is not replaced either";
        EXPECT_FALSE(fs::exists("PENDING")) << c.Name;
        EXPECT_EQ(Hidden() + Hidden("other"), 0) << c.Name;
    }
}

void KillNow() {
    raise(SIGKILL);
}

// The pending pair of two files completed as the door completes it: nothing
// of it refused.
int Complete(const std::string& first, const std::string& second) {
    std::string targets[2], refused;
    DosPairTargets(first, second, targets);
    int err = DosCompletePending("PENDING", targets, &refused);
    EXPECT_EQ(refused, "");
    return err;
}

// A writer killed between the two renames leaves the record of the pair; the
// next writer, or a reader that completes it first, makes the second rename,
// so both files are from the killed writer's call.
TEST_F(DosSaveTest, APairKilledBetweenItsRenamesIsCompletedByTheNext) {
    fs::create_directory("other");
    Write("QUOTE", "old quote");
    Write("other/MSG", "old message");
    for (bool byAnotherPair : {false, true}) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetDosPairHook(KillNow);
            DosReplacement q{"QUOTE", "killed quote", 12}, m{"other/MSG", "killed message", 14};
            DosReplacePair("PENDING", q, m);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(Read("QUOTE"), "killed quote") << byAnotherPair;
        EXPECT_NE(Read("other/MSG"), "killed message")
            << byAnotherPair << ": the second rename was not made";
        EXPECT_TRUE(DosPendingExists("PENDING")) << byAnotherPair;
        if (byAnotherPair) {
            // The next save completes the pair before it writes its own.
            DosReplacement q{"QUOTE", "next quote", 10}, m{"other/MSG", "next message", 12};
            EXPECT_EQ(DosReplacePair("PENDING", q, m), DosOk);
            EXPECT_EQ(Read("QUOTE"), "next quote");
            EXPECT_EQ(Read("other/MSG"), "next message");
        } else {
            EXPECT_EQ(Complete("QUOTE", "other/MSG"), DosOk);
            EXPECT_EQ(Read("other/MSG"), "killed message");
            Write("other/MSG", "old message");  // for the next round
        }
        EXPECT_FALSE(DosPendingExists("PENDING")) << byAnotherPair;
        EXPECT_EQ(Hidden() + Hidden("other"), 0) << byAnotherPair;
    }
    EXPECT_EQ(Complete("QUOTE", "other/MSG"), DosOk) << "nothing pending is nothing to do";
}

// A record of a pair is obeyed only where it names what a save of the two
// files writes; anything else is set aside whole, and nothing it names is
// renamed or removed.
TEST_F(DosSaveTest, ARecordThatNamesAnythingElseIsSetAside) {
    auto record = [](std::vector<std::string> fields) {
        std::string r = "tarnwick pending renames 1\n";
        for (const std::string& f : fields) r += f + std::string(1, '\0');
        return r;
    };
    fs::create_directory("other");
    struct Case {
        const char* Name;
        std::string Record;
    } cases[] = {
        {"a removal and a move elsewhere",
         record({"", Folder + "/victim", Folder + "/elsewhere", Folder + "/moved"})},
        {"the pair's targets, a stranger's file as the new one",
         record({"victim", "QUOTE", "", "other/MSG"})},
        {"a temporary file of another target",
         record({"./.victim.a1B2c3", "QUOTE", "", "other/MSG"})},
        {"the same target twice", record({"", "QUOTE", "./.QUOTE.a1B2c3", "QUOTE"})},
        {"cut short", record({"./.QUOTE.a1B2c3", "QUOTE"})},
        {"three renames", record({"", "QUOTE", "", "other/MSG", "", "victim"})},
        {"no header", std::string("\0QUOTE\0\0other/MSG\0", 19)},
        {"a link as the new file", record({"./.QUOTE.L1nk00", "QUOTE", "", "other/MSG"})},
        {"the second file removed", record({"", "QUOTE", "", "other/MSG"})},
        {"a hard link as the new file",
         record({"./.QUOTE.H4rd00", "QUOTE", "other/.MSG.a1B2c3", "other/MSG"})},
    };
    for (const auto& c : cases) {
        Write("QUOTE", "quote");
        Write("other/MSG", "message");
        Write("victim", "a stranger's");
        Write("elsewhere", "also a stranger's");
        fs::remove("./.QUOTE.L1nk00");
        fs::create_symlink("victim", "./.QUOTE.L1nk00");
        fs::remove("./.QUOTE.H4rd00");
        fs::create_hard_link("victim", "./.QUOTE.H4rd00");
        Write("other/.MSG.a1B2c3", "a new message");
        Write("PENDING", c.Record);
        std::string targets[2], refused;
        DosPairTargets("QUOTE", "other/MSG", targets);
        EXPECT_EQ(DosCheckPending("PENDING", targets, &refused), DosPendingState::Refused)
            << c.Name;
        EXPECT_EQ(DosCompletePending("PENDING", targets, &refused), DosOk) << c.Name;
        EXPECT_NE(refused, "") << c.Name;
        EXPECT_EQ(Read("victim"), "a stranger's") << c.Name;
        EXPECT_EQ(Read("elsewhere"), "also a stranger's") << c.Name;
        EXPECT_FALSE(fs::exists("moved")) << c.Name;
        EXPECT_EQ(Read("QUOTE"), "quote") << c.Name;
        EXPECT_EQ(Read("other/MSG"), "message") << c.Name;
        EXPECT_TRUE(fs::is_symlink("./.QUOTE.L1nk00")) << c.Name;
        EXPECT_FALSE(fs::exists("PENDING")) << c.Name;
        EXPECT_EQ(Read("PENDING.bad"), c.Record) << c.Name << ": kept as it was, for the sysop";
    }
    // The record itself a link to one elsewhere is not read through.
    fs::remove("PENDING.bad");
    Write("other/RECORD", record({"", "QUOTE", "", "other/MSG"}));
    fs::create_symlink("other/RECORD", "PENDING");
    std::string targets[2], refused;
    DosPairTargets("QUOTE", "other/MSG", targets);
    EXPECT_EQ(DosCompletePending("PENDING", targets, &refused), DosOk);
    EXPECT_NE(refused, "");
    EXPECT_EQ(Read("QUOTE"), "quote") << "not removed by a record read through a link";
    EXPECT_TRUE(fs::is_symlink("PENDING.bad"));
}

// A pair may take one file away: the message emptied and the quote store
// gone, as one, also when the writer is killed between the two.
TEST_F(DosSaveTest, APairThatRemovesAFile) {
    for (bool killed : {false, true}) {
        Write("QUOTE", "a quote");
        Write("MSG", "a message");
        if (killed) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetDosPairHook(KillNow);
                DosReplacement q, m{"MSG", "", 0};
                q.Path = "QUOTE";
                q.Remove = true;
                DosReplacePair("PENDING", q, m);
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_FALSE(fs::exists("QUOTE")) << "the first step was made";
            EXPECT_EQ(Read("MSG"), "a message");
            EXPECT_EQ(Complete("QUOTE", "MSG"), DosOk);
        } else {
            DosReplacement q, m{"MSG", "", 0};
            q.Path = "QUOTE";
            q.Remove = true;
            EXPECT_EQ(DosReplacePair("PENDING", q, m), DosOk);
        }
        EXPECT_FALSE(fs::exists("QUOTE")) << killed;
        EXPECT_EQ(Read("MSG"), "") << killed;
        EXPECT_FALSE(DosPendingExists("PENDING")) << killed;
        EXPECT_EQ(Hidden(), 0) << killed;
    }
    // A file that is not there is removed already; a write-protected one is
    // not removed, and then nothing changes.
    DosReplacement q, m{"MSG", "new", 3};
    q.Path = "QUOTE";
    q.Remove = true;
    EXPECT_EQ(DosReplacePair("PENDING", q, m), DosOk);
    EXPECT_EQ(Read("MSG"), "new");
    Write("QUOTE", "kept");
    chmod("QUOTE", 0444);
    DosReplacement m2{"MSG", "newer", 5};
    EXPECT_EQ(DosReplacePair("PENDING", q, m2), DosAccessDenied);
    EXPECT_TRUE(q.Failed);
    EXPECT_EQ(Read("QUOTE"), "kept");
    EXPECT_EQ(Read("MSG"), "new");
}

TEST_F(DosSaveTest, AFolderIsMadeWhole) {
    const char one[] = "first", two[] = "second";
    DosReplacement files[2] = {{"ONE", one, 5}, {"TWO", two, 6}};
    bool taken = true;
    ASSERT_EQ(DosMakeFolderWith(Folder + "/entry", files, 2, &taken), DosOk);
    EXPECT_FALSE(taken);
    EXPECT_EQ(Read("entry/ONE"), "first");
    EXPECT_EQ(Read("entry/TWO"), "second");
    EXPECT_EQ(Hidden(), 0) << "no half-made folder beside it";
    DosReplacement other[1] = {{"ONE", two, 6}};
    ASSERT_EQ(DosMakeFolderWith(Folder + "/entry", other, 1, &taken), DosOk);
    EXPECT_TRUE(taken) << "a folder that exists is not touched";
    EXPECT_EQ(Read("entry/ONE"), "first");
    EXPECT_EQ(DosMakeFolderWith(Folder + "/no/such/entry", files, 2, &taken), DosPathNotFound);
    EXPECT_EQ(DosRemoveFolder(Folder + "/entry"), DosOk);
    EXPECT_FALSE(fs::exists("entry"));
    EXPECT_EQ(DosEnsureFolder(Folder + "/made"), DosOk);
    EXPECT_EQ(DosEnsureFolder(Folder + "/made"), DosOk) << "one that exists is no error";
    Write("plain", "x");
    EXPECT_NE(DosEnsureFolder(Folder + "/plain"), DosOk) << "a file in the way";
}

// Lines appended by many writers at once stay whole lines.
TEST_F(DosSaveTest, AppendedLinesNeverRunIntoEachOther) {
    constexpr int Writers = 8, Lines = 200;
    std::vector<pid_t> children;
    for (int w = 0; w < Writers; ++w) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string line =
                "writer=" + std::to_string(w) + " " + std::string(300, char('a' + w)) + "\n";
            for (int i = 0; i < Lines; ++i)
                if (DosAppendLine("LOG", line) != DosOk) _exit(1);
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in("LOG");
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        ASSERT_GE(line.size(), 9u);
        char w = line[7];
        EXPECT_EQ(line,
                  "writer=" + std::string(1, w) + " " + std::string(300, char('a' + (w - '0'))));
    }
    EXPECT_EQ(count, Writers * Lines);
    EXPECT_EQ(DosAppendLine(Folder + "/no/such/LOG", "x\n"), DosPathNotFound);
}

// A lock that another program holds is waited for, asleep, and at most for
// its limit: then 5, access denied. One that is let go in time is taken.
TEST_F(DosSaveTest, ALockHeldElsewhereIsWaitedForAtMostItsLimit) {
    InstallFakes();
    int other = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    DosFolderLock lock;
    int64_t before = ClockMonotonicMs();
    EXPECT_EQ(DosLockFolderOf("FILE", &lock), DosAccessDenied);
    EXPECT_EQ(lock.LockFile, -1);
    EXPECT_GE(ClockMonotonicMs() - before, DosLockWaitMs);
    EXPECT_LE(ClockMonotonicMs() - before, DosLockWaitMs + 200);
    EXPECT_GT(SleptMs(), DosLockWaitMs - 1) << "asleep all the while";
    close(other);
    EXPECT_EQ(DosLockFolderOf("FILE", &lock), DosOk);
    EXPECT_GE(lock.LockFile, 0);
    DosUnlock(lock);
    SetIoWaitHook(nullptr);
    SetClockOps(nullptr);
    SetHaltHook(nullptr);
}

}  // namespace
