// Held messages: with hold = yes a caller's save waits for the sysop and
// changes nothing the next caller sees, until --approve shows it or --reject
// takes it down unseen. End to end on the real door.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "records/archive.h"
#include "testing/door_home.h"
#include "testing/e2e.h"

namespace {

class HeldE2E : public DoorHome {
protected:
    std::string Forms() {
        return Home.Read(Message) + Home.Read("RECALL.DAT") + Home.Read("archive/CURRENT") +
               Home.Read("msg.txt");
    }
};

TEST_F(HeldE2E, AHeldMessageWaitsForTheSysop) {
    Home.Write("TARNWICK.INI", "publish = text:msg.txt\n");
    Saves("Jane Caller", "the shown message");
    const std::string before = Forms();
    Home.Write("TARNWICK.INI", "publish = text:msg.txt\nhold = yes\n");

    auto held = Call("Spam Caller");
    CallerIntoEditor(*held);
    CallerTypes(*held, "buy my stuff", "buy my stuff");
    CallerSaves(*held, "n");
    ASSERT_TRUE(held->WaitForCaller("waits to be shown to the next callers"))
        << held->CallerScreen.Text();
    EXPECT_EQ(held->WaitExit(), 0) << held->Stderr;
    auto logged = LastLogLine();
    EXPECT_EQ(logged["outcome"], "held");
    const std::string id = logged["id"];
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(Forms(), before)
        << "the message file, RECALL.DAT, CURRENT and the forms as they were";
    auto show = Call("Next Caller", {"--show"});
    ASSERT_TRUE(show->WaitForCaller("Press a key"));
    EXPECT_TRUE(show->CallerScreen.Contains("the shown message"));
    EXPECT_FALSE(show->CallerScreen.Contains("buy my stuff"));
    show->Caller("k");
    EXPECT_EQ(show->WaitExit(), 0);
    EXPECT_NE(Command({"--list"}).Out.find("(waiting)"), std::string::npos);
    EXPECT_NE(Command({"--check"}).Out.find("warn archive/" + id + ": waits for the sysop"),
              std::string::npos);

    // Approved: current and published, as a restore makes it.
    RunOutput approved = Command({"--approve", id});
    EXPECT_EQ(approved.Exit, 0) << approved.Err;
    EXPECT_NE(Home.Read(Message).find("buy my stuff"), std::string::npos);
    EXPECT_NE(Home.Read("msg.txt").find("buy my stuff"), std::string::npos);
    EXPECT_EQ(Home.Read("archive/CURRENT"), id);
    EXPECT_EQ(LastLogLine()["outcome"], "approved");
    EXPECT_EQ(Command({"--approve", id}).Exit, 1) << "it no longer waits";

    // Rejected: never shown, taken down.
    auto second = Call("Spam Caller");
    CallerIntoEditor(*second);
    CallerTypes(*second, "more stuff", "more stuff");
    CallerSaves(*second, "n");
    EXPECT_EQ(second->WaitExit(), 0);
    const std::string other = LastLogLine()["id"];
    const std::string shown = Forms();
    RunOutput rejected = Command({"--reject", other});
    EXPECT_EQ(rejected.Exit, 0) << rejected.Err;
    EXPECT_EQ(Forms(), shown) << "a rejection changes nothing a caller sees";
    EXPECT_EQ(LastLogLine()["outcome"], "rejected");
    EXPECT_NE(Command({"--list"}).Out.find("(taken down)"), std::string::npos);
    RunOutput again = Command({"--reject", other});
    EXPECT_EQ(again.Exit, 1);
    EXPECT_NE(again.Err.find("archive/ holds no waiting message " + other), std::string::npos)
        << again.Err;

    // hold needs the archive.
    Home.Write("TARNWICK.INI", "hold = yes\nkeep = 0\n");
    RunOutput check = Command({"--check"});
    EXPECT_NE(check.Out.find("hold needs the archive"), std::string::npos) << check.Out;
}

// The sysop's word list holds a message that has one of its entries, hidden
// in colour codes, in another case or across a line end; a list with a bad
// line holds every message, and --check names the line.
TEST_F(HeldE2E, TheWordListHoldsAMessage) {
    Home.Write("WORDS.TXT", "# the sysop's list\nbuy now\nsp\xC3\xA4m\n");
    Home.Write("TARNWICK.INI", "filter = WORDS.TXT\n");
    const struct {
        const char* Typed;
        const char* Until;
        const char* Outcome;
        const char* Line;
    } rows[] = {
        {"a @0C@SP@0F@\x8eM here", "M here", "held", "line 3"},
        {"please BUY\rnow", "now", "held", "line 2"},
        {"spammer buys nowhere", "nowhere", "saved", ""},
    };
    for (const auto& row : rows) {
        auto run = Call("Jane Caller");
        CallerIntoEditor(*run);
        CallerTypes(*run, row.Typed, row.Until);
        CallerSaves(*run, "n");
        EXPECT_EQ(run->WaitExit(), 0) << row.Typed << run->Stderr;
        auto logged = LastLogLine();
        EXPECT_EQ(logged["outcome"], row.Outcome) << row.Typed;
        if (*row.Line) {
            EXPECT_NE(logged["warning"].find(std::string(row.Line) + " of the word list"),
                      std::string::npos)
                << logged["warning"];
        }
    }
    Home.Write("WORDS.TXT", "fine\nbad\x01line\n");
    RunOutput check = Command({"--check"});
    EXPECT_EQ(check.Exit, 1);
    EXPECT_NE(check.Out.find("FAIL the word list " + Home.File("WORDS.TXT") +
                             " line 2: holds a control character"),
              std::string::npos)
        << check.Out;
    Saves("Jane Caller", "an innocent message");
    EXPECT_EQ(LastLogLine()["outcome"], "held") << "a bad list holds every message";
}

// A caller's turn: the same real name in another case is not asked again
// within the window, whatever became of the message; another caller is.
TEST_F(HeldE2E, ACallerWaitsForTheNextTurn) {
    Home.Write("TARNWICK.INI", "limit = 24\n");
    Saves("Jane Caller", "my one message");
    auto turnedAway = [&](const std::string& user) {
        auto run = Call(user);
        EXPECT_TRUE(run->WaitForCaller("Press a key")) << run->CallerScreen.Text();
        run->Caller("k");
        EXPECT_TRUE(run->WaitForCaller("you may leave the next one in 24 hours."))
            << run->CallerScreen.Text();
        EXPECT_FALSE(run->CallerScreen.Contains("Do you want to leave"));
        EXPECT_TRUE(run->WaitForCaller("Paused"));
        run->Caller("k");
        EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
        return LastLogLine()["outcome"] == "limited";
    };
    EXPECT_TRUE(turnedAway("JANE caller"));
    Saves("Other Caller", "another's message");
    EXPECT_EQ(LastLogLine()["outcome"], "saved") << "another caller's turn";
    ASSERT_EQ(Command({"--remove"}).Exit, 0);
    EXPECT_TRUE(turnedAway("other caller")) << "a message taken down counts too";

    Home.Write("TARNWICK.INI", "limit = 24\nkeep = 0\n");
    RunOutput bad = Command({"--list"});
    EXPECT_EQ(bad.Exit, 1);
    EXPECT_NE(bad.Err.find("limit = 24: limit needs the archive"), std::string::npos) << bad.Err;
}

// At most 100 wait: the caller whose message would be the 101st is told so,
// nothing of it is kept, and nothing a caller sees changes.
TEST_F(HeldE2E, TheHundredAndFirstHeldMessageIsTurnedAway) {
    Saves("Jane Caller", "the shown message");
    std::string previous = std::filesystem::current_path();
    std::filesystem::current_path(Home.Path());
    for (int i = 0; i < MaxWaiting; ++i) {
        LocalDateTime t = LocalAt(1700000000 + int64_t(i) * 60);
        std::string id;
        RecallRecord record{};
        ASSERT_EQ(ArchiveMessage(MakeMessageId(t, 1), "@CLS@\r\n@0F@waiting\r\n", record,
                                 MakeArchiveAbout(t, 1, "Waiting Caller", 1, false), &id, true),
                  0);
    }
    std::filesystem::current_path(previous);
    Home.Write("TARNWICK.INI", "hold = yes\npublish = text:msg.txt\n");
    const std::string before = Forms();
    auto run = Call("Spam Caller");
    CallerIntoEditor(*run);
    CallerTypes(*run, "one too many", "one too many");
    CallerSaves(*run, "n");
    EXPECT_TRUE(run->WaitForCaller("The sysop has too many messages to read"))
        << run->CallerScreen.Text();
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    EXPECT_EQ(LastLogLine()["outcome"], "full");
    EXPECT_EQ(Forms(), before);
    EXPECT_EQ(ListedMessages(Command({"--list"}).Out).size(), size_t(MaxWaiting) + 1)
        << "the hundred waiting and the shown one";
}

}  // namespace
