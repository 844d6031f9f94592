// Who may steer the door and what a link in its folder may do: another
// user's link at RECALL.DAT or TARNWICK.LOG is not followed while the
// sysop's own is, a pending record may not bring in a file that a hard link
// names or take the message file away, and a file that steers the door may
// not be writable by every user. End to end on the real door.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/door_home.h"
#include "testing/e2e.h"

namespace fs = std::filesystem;

namespace {

// A user of the machine who is neither the door's nor root.
constexpr uid_t Stranger = 54321;

class OwnersE2E : public DoorHome {
protected:
    // A link at name in the door's folder to target, made by user owner.
    void LinkAs(const std::string& name, const std::string& target, uid_t owner) {
        fs::remove(Home.File(name));
        fs::create_symlink(target, Home.File(name));
        ASSERT_EQ(lchown(Home.File(name).c_str(), owner, owner), 0) << name;
    }
    std::string Record(std::vector<std::string> fields) {
        std::string r = "tarnwick pending renames 1\n";
        for (const std::string& f : fields) r += f + std::string(1, '\0');
        return r;
    }
};

#define NEEDS_ROOT() \
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user (lchown) needs root"

TEST_F(OwnersE2E, AnotherUsersLinkAtTheQuoteStoreIsNotFollowed) {
    NEEDS_ROOT();
    Saves("Jane Caller", "the message before");
    const std::string message = Home.Read(Message);
    TempDir elsewhere;
    elsewhere.Write("profile", "the sysop's own file");
    LinkAs("RECALL.DAT", elsewhere.File("profile"), Stranger);

    // A save through it ends with 5 and changes neither file.
    auto save = Call("Next Caller");
    CallerIntoEditor(*save);
    CallerTypes(*save, "a new message", "a new message");
    CallerCommand(*save, "s");
    ASSERT_TRUE(save->WaitForCaller("Anonymous? (Y/N):"));
    save->Caller("n");
    EXPECT_EQ(save->WaitExit(), 5) << save->Stderr;
    EXPECT_NE(save->Stderr.find("RECALL.DAT is a link made by user 54321"), std::string::npos)
        << save->Stderr;
    EXPECT_EQ(elsewhere.Read("profile"), "the sysop's own file");
    EXPECT_EQ(Home.Read(Message), message);

    // A record that would remove the link's target and the message file.
    Home.Write("SAVE.PND", Record({"", elsewhere.File("profile"), "", Home.File(Message)}));
    auto show = Call("Next Caller", {"--show"});
    EXPECT_EQ(show->WaitExit(), 5) << "the record is not completed through the link";
    EXPECT_TRUE(elsewhere.Exists("profile"));
    EXPECT_EQ(elsewhere.Read("profile"), "the sysop's own file");
    EXPECT_EQ(Home.Read(Message), message);

    EXPECT_EQ(Command({"--remove"}).Exit, 5);
    EXPECT_EQ(elsewhere.Read("profile"), "the sysop's own file");
    RunOutput check = Command({"--check"});
    EXPECT_EQ(check.Exit, 1);
    EXPECT_NE(check.Out.find("FAIL RECALL.DAT is a link made by user 54321"), std::string::npos)
        << check.Out;

    // The sysop's own link (a quote store shared by nodes) serves.
    fs::remove(Home.File("SAVE.PND"));
    LinkAs("RECALL.DAT", elsewhere.File("shared.dat"), geteuid());
    Saves("Jane Caller", "through the sysop's link");
    EXPECT_EQ(fs::file_size(elsewhere.File("shared.dat")), 25602u);
    EXPECT_TRUE(fs::is_symlink(Home.File("RECALL.DAT")));
}

TEST_F(OwnersE2E, AnotherUsersLinkAtTheLogIsNotWrittenThrough) {
    NEEDS_ROOT();
    TempDir elsewhere;
    elsewhere.Write(".profile", "# the sysop's shell\n");
    LinkAs("TARNWICK.LOG", elsewhere.File(".profile"), Stranger);
    auto run = Call("$(touch pwned)`id`");
    ASSERT_TRUE(run->WaitForCaller("Press a key")) << run->Stderr;
    run->Caller("k");
    ASSERT_TRUE(run->WaitForCaller("leave a message to the next caller?"));
    run->Caller("n");
    EXPECT_EQ(run->WaitExit(), 0) << "the call goes on";
    EXPECT_EQ(elsewhere.Read(".profile"), "# the sysop's shell\n");
    EXPECT_NE(run->Stderr.find("is a link made by user 54321"), std::string::npos) << run->Stderr;
    RunOutput check = Command({"--check"});
    EXPECT_NE(check.Out.find("warn the call log " + Home.File("TARNWICK.LOG") +
                             " is a link made by user 54321"),
              std::string::npos)
        << check.Out;
    EXPECT_EQ(elsewhere.Read(".profile"), "# the sysop's shell\n");
}

// Records that no save of the door writes, set aside whole: a new file that
// is a hard link to TARNWICK.CFG, a removal of the message file.
TEST_F(OwnersE2E, ARecordThatNoSaveWritesIsSetAside) {
    Saves("Jane Caller", "the message before");
    const std::string message = Home.Read(Message), config = Home.Read("TARNWICK.CFG");
    struct stat cfg;
    ASSERT_EQ(stat(Home.File("TARNWICK.CFG").c_str(), &cfg), 0);
    const struct {
        const char* Name;
        std::string Record;
    } rows[] = {
        {"a hard link to TARNWICK.CFG as the new quote store",
         Record({"./.RECALL.DAT.H4rd00", "RECALL.DAT", "./.HELLO3.BBS.a1B2c3", Message})},
        {"the message file removed", Record({"", "RECALL.DAT", "", Message})},
    };
    for (const auto& row : rows) {
        fs::remove(Home.File(".RECALL.DAT.H4rd00"));
        fs::create_hard_link(Home.File("TARNWICK.CFG"), Home.File(".RECALL.DAT.H4rd00"));
        Home.Write(".HELLO3.BBS.a1B2c3", "a message no caller left");
        fs::remove(Home.File("SAVE.PND.bad"));
        Home.Write("SAVE.PND", row.Record);
        auto show = Call("Next Caller", {"--show"});
        ASSERT_TRUE(show->WaitForCaller("Press a key")) << row.Name << show->Stderr;
        show->Caller("k");
        EXPECT_EQ(show->WaitExit(), 0) << row.Name << show->Stderr;
        EXPECT_EQ(Home.Read("SAVE.PND.bad"), row.Record) << row.Name;
        struct stat recall;
        ASSERT_EQ(stat(Home.File("RECALL.DAT").c_str(), &recall), 0) << row.Name;
        EXPECT_NE(recall.st_ino, cfg.st_ino) << row.Name;
        EXPECT_EQ(Home.Read(Message), message) << row.Name;
        EXPECT_EQ(Home.Read("TARNWICK.CFG"), config) << row.Name;
    }
}

// A file that steers the door and that every user may write stops every
// run before anything is shown or written, and --check names the fix.
TEST_F(OwnersE2E, AFileAnyoneMayWriteStopsEveryRun) {
    Saves("Jane Caller", "the message before");
    const std::string message = Home.Read(Message);
    Home.Write("TARNWICK.INI", "keep = 5\n");
    struct Row {
        std::string Path, Reason;
    };
    const Row rows[] = {
        {Home.File("TARNWICK.INI"),
         "TARNWICK.INI " + Home.File("TARNWICK.INI") + " is writable by every user"},
        {Home.File("TARNWICK.CFG"),
         "TARNWICK.CFG " + Home.File("TARNWICK.CFG") + " is writable by every user"},
        {Home.Path(),
         "the door's folder " + Home.Path() + " is writable by every user and not sticky"},
    };
    for (const Row& row : rows) {
        struct stat st;
        ASSERT_EQ(stat(row.Path.c_str(), &st), 0);
        chmod(row.Path.c_str(), st.st_mode | S_IWOTH);
        auto call = Call("Next Caller");
        EXPECT_EQ(call->WaitExit(), 1) << row.Reason;
        EXPECT_NE(call->Stderr.find(row.Reason), std::string::npos) << call->Stderr;
        EXPECT_EQ(call->CallerBytes, "") << "nothing shown";
        auto show = Call("Next Caller", {"--show"});
        EXPECT_EQ(show->WaitExit(), 1) << row.Reason;
        EXPECT_EQ(show->CallerBytes, "") << "nothing shown";
        EXPECT_EQ(Command({"--remove"}).Exit, 1);
        EXPECT_EQ(Home.Read(Message), message);
        RunOutput check = Command({"--check"});
        EXPECT_EQ(check.Exit, 1);
        EXPECT_NE(check.Out.find("FAIL " + row.Reason), std::string::npos) << check.Out;
        EXPECT_NE(check.Out.find("(chmod o-w " + row.Path + ")"), std::string::npos) << check.Out;
        chmod(row.Path.c_str(), st.st_mode & ~S_IWOTH);
    }
    EXPECT_EQ(LastLogLine()["error"].find("is writable by every user") != std::string::npos, true)
        << "logged where the log is safe";
    // Writable by the group: a warning, and the door runs.
    chmod(Home.File("TARNWICK.INI").c_str(), 0664);
    RunOutput check = Command({"--check"});
    EXPECT_NE(check.Out.find("warn " + Home.File("TARNWICK.INI") + " is writable by its group"),
              std::string::npos)
        << check.Out;
    EXPECT_EQ(Command({"--list"}).Exit, 0);
    // A language file every user may write is not read: the door's own texts.
    Home.Write("OPEN.LNG", "paused = \"Pwned\"\n");
    chmod(Home.File("OPEN.LNG").c_str(), 0666);
    RunOutput texts = Command({"--texts", "--language", Home.File("OPEN.LNG")});
    EXPECT_EQ(texts.Exit, 0) << texts.Err;
    EXPECT_EQ(texts.Out.find("Pwned"), std::string::npos);
    EXPECT_NE(texts.Err.find("OPEN.LNG is writable by every user"), std::string::npos) << texts.Err;
}

// Values of the sysop's and of files reach no terminal raw: an ESC in a
// feed id, a log path or a command line's word is a glyph there.
TEST_F(OwnersE2E, NoControlOfAValueReachesTheSysopsTerminal) {
    const std::string esc = "\x1b]0;pwned\x07\x1b[2J";
    std::vector<RunOutput> runs = {
        Command(
            {"--check", "--feed-id", "tag:" + esc, "--publish", "atom:" + Home.File("feed.atom")}),
        Command({"--list"},
                {"TARNWICK_OPTIONS=--log '" + Home.File("no/such" + esc + "/calls.log") + "'"}),
        Command({"--check", "--log", Home.File("no/such" + esc + "/calls.log")}),
        Command({"--bogus" + esc}),
    };
    Home.Write("TARNWICK.INI", "feed-id = tag:" + esc + "\n");
    runs.push_back(Command({"--check"}));
    runs.push_back(Command({"--list"}));
    for (const RunOutput& run : runs) {
        EXPECT_EQ((run.Out + run.Err).find('\x1b'), std::string::npos)
            << ::testing::PrintToString(run.Out + run.Err);
        EXPECT_EQ((run.Out + run.Err).find('\x07'), std::string::npos)
            << ::testing::PrintToString(run.Out + run.Err);
    }
}

}  // namespace
