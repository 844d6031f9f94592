// What a change leaves of its records when a step cannot be done: forms
// that the disk had no room for are written by the next run, a refusal
// that stays is told once, and a removal whose mark cannot be made changes
// nothing. End to end on the real door.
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

class PublishingE2E : public DoorHome {};

// The programs with the disk of one folder full (testing/shims/diskfull.cpp).
std::vector<std::string> DiskFullIn(const std::string& folder) {
    return {"LD_PRELOAD=" + BinaryPath("libtarnwick_diskfull.so"), "TARNWICK_FULL_FOLDER=" + folder,
            "ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"};
}

TEST_F(PublishingE2E, FormsThatFoundNoRoomAreWrittenByTheNextRun) {
    fs::create_directories(Home.File("web"));
    Home.Write("TARNWICK.INI",
               "publish = text:web/m.txt\npublish = html:web/m.html\npublish = atom:web/m.atom\n");
    auto full = Call("Jane Caller", {}, DiskFullIn(Home.File("web")));
    CallerIntoEditor(*full);
    CallerTypes(*full, "the first message", "the first message");
    CallerSaves(*full, "n");
    EXPECT_EQ(full->WaitExit(), 0) << full->Stderr;
    EXPECT_NE(full->Stderr.find("write incomplete (DOS error 101)"), std::string::npos)
        << full->Stderr;
    EXPECT_FALSE(Home.Exists("web/m.txt"));
    EXPECT_TRUE(Home.Exists("PUBLISH.PND")) << "kept for the next run";

    // The disk has room again: the next call writes them, whatever its caller does.
    auto next = Call("Next Caller");
    ASSERT_TRUE(next->WaitForCaller("Press a key")) << next->Stderr;
    next->Caller("k");
    ASSERT_TRUE(next->WaitForCaller("leave a message to the next caller?"));
    next->Caller("n");
    EXPECT_EQ(next->WaitExit(), 0) << next->Stderr;
    EXPECT_NE(Home.Read("web/m.txt").find("the first message"), std::string::npos);
    EXPECT_NE(Home.Read("web/m.html").find("the first message"), std::string::npos);
    EXPECT_NE(Home.Read("web/m.atom").find("the first message"), std::string::npos);
    EXPECT_FALSE(Home.Exists("PUBLISH.PND"));

    // A refusal that stays (no such folder) is told and not kept.
    Home.Write("TARNWICK.INI", "publish = text:nowhere/m.txt\n");
    auto refused = Call("Jane Caller");
    CallerIntoEditor(*refused);
    CallerTypes(*refused, "the second message", "the second message");
    CallerSaves(*refused, "n");
    EXPECT_EQ(refused->WaitExit(), 0) << refused->Stderr;
    EXPECT_NE(refused->Stderr.find("nowhere/m.txt"), std::string::npos) << refused->Stderr;
    EXPECT_FALSE(Home.Exists("PUBLISH.PND"));
}

// A mark that cannot be made (TAKENDOWN a link in the entry) fails the
// removal before anything changes: the message stays, and stays current.
TEST_F(PublishingE2E, ARemovalWhoseMarkCannotBeMadeChangesNothing) {
    Saves("Jane Caller", "a message to keep");
    auto list = ListedMessages(Command({"--list"}).Out);
    ASSERT_EQ(list.size(), 1u);
    std::string id = list[0].Id();
    const std::string message = Home.Read(Message), recall = Home.Read("RECALL.DAT");
    TempDir elsewhere;
    fs::create_symlink(elsewhere.File("mark"), Home.File("archive/" + id + "/TAKENDOWN"));
    RunOutput removed = Command({"--remove"});
    EXPECT_EQ(removed.Exit, 5) << removed.Out << removed.Err;
    EXPECT_NE(
        removed.Err.find("Runtime error 005 at marking the message taken down in archive/" + id),
        std::string::npos)
        << removed.Err;
    EXPECT_EQ(Home.Read(Message), message);
    EXPECT_EQ(Home.Read("RECALL.DAT"), recall);
    EXPECT_FALSE(elsewhere.Exists("mark"));
    EXPECT_FALSE(Home.Exists("PUBLISH.PND"));
    EXPECT_NE(Command({"--list"}).Out.find(id + " * "), std::string::npos)
        << "still the current one";
}

// A node above 255 is kept whole in the log, the id, ABOUT.DAT and --check,
// though the drop file's own field is 8 bits.
TEST_F(PublishingE2E, ANodeAboveAByteIsKeptWhole) {
    TempDir node;
    std::string doorSys = MakeDoorSys("COM1:", 38400, "Jane Caller", 60);
    std::vector<std::string> lines = TextLines(doorSys);
    lines[3] = "312\r";
    std::string written;
    for (const std::string& line : lines) written += line + "\n";
    node.Write("DOOR.SYS", written);
    RunOptions options;
    options.Args = {"--home", Home.Path(), node.Path()};
    DoorRun run(Home.Path(), options);
    CallerIntoEditor(run);
    CallerTypes(run, "from node 312", "from node 312");
    CallerSaves(run, "n");
    ASSERT_EQ(run.WaitExit(), 0) << run.Stderr;
    auto logged = LastLogLine();
    EXPECT_EQ(logged["node"], "312");
    EXPECT_EQ(logged["id"].substr(logged["id"].size() - 5), "-n312") << logged["id"];
    std::string about = Home.Read("archive/" + logged["id"] + "/ABOUT.DAT");
    ASSERT_EQ(about.size(), 348u);
    EXPECT_EQ(static_cast<unsigned char>(about[84]) | static_cast<unsigned char>(about[85]) << 8,
              312);
    RunOutput check = Command({"--check", node.Path()});
    EXPECT_NE(check.Out.find("caller Jane Caller, node 312,"), std::string::npos) << check.Out;
}

// CURRENT that names an entry the archive does not hold (the current
// message lost from it) is warned of.
TEST_F(PublishingE2E, ACurrentThatNamesNoEntryIsWarnedOf) {
    Saves("Jane Caller", "a message");
    Home.Write("archive/CURRENT", "20261224-152038-n9");
    RunOutput check = Command({"--check"});
    EXPECT_NE(
        check.Out.find(
            "warn archive/CURRENT: names 20261224-152038-n9, which the archive does not hold"),
        std::string::npos)
        << check.Out;
}

}  // namespace
