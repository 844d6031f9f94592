// The sysop's command run on every change (notify): the changed message's
// JSON on its standard input, the change and the id in its environment,
// detached from the call, ended when it outlives its time, and what went
// wrong one line of the log. End to end on the real door.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testing/door_home.h"
#include "testing/e2e.h"

namespace {

// What the command wrote is there only once the detached command has run:
// the test waits for it, a little at a time.
bool Eventually(const std::function<bool()>& done, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 20) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

class NotifyE2E : public DoorHome {
protected:
    void SetUp() override {
        DoorHome::SetUp();
        // Each run of it leaves what it was given in a folder of its own,
        // named by the change, and its descriptors; it sleeps as long as
        // its second word says.
        Home.Write("notify.sh",
                   "#!/bin/sh\n"
                   "out=\"$1/$TARNWICK_CHANGE\"\n"
                   "mkdir -p \"$out.tmp\"\n"
                   "cat > \"$out.tmp/input.json\"\n"
                   "printf '%s' \"$TARNWICK_ID\" > \"$out.tmp/id\"\n"
                   "ls -l /proc/$$/fd > \"$out.tmp/fds\"\n"
                   "mv \"$out.tmp\" \"$out\"\n"
                   "sleep \"$2\"\n"
                   "touch \"$out/slept\"\n");
        chmod(Home.File("notify.sh").c_str(), 0755);
        mkdir(Home.File("out").c_str(), 0755);
    }
    void Notifies(const std::string& sleep, const std::string& more = "") {
        Home.Write("TARNWICK.INI",
                   "notify = ./notify.sh \"" + Home.File("out") + "\" " + sleep + "\n" + more);
    }
    bool Ran(const std::string& change) {
        return Eventually([&] { return Home.Exists("out/" + change + "/fds"); });
    }
    std::vector<std::map<std::string, std::string>> LogLines(const std::string& outcome) {
        std::vector<std::map<std::string, std::string>> out;
        for (const std::string& line : TextLines(Home.Read("TARNWICK.LOG"))) {
            auto fields = LogFields(line);
            if (fields["outcome"] == outcome) out.push_back(fields);
        }
        return out;
    }
};

TEST_F(NotifyE2E, EveryChangeRunsTheCommandWithTheMessage) {
    Notifies("0", "hold = yes\n");
    Saves("Jane Caller", "wait for me");
    const std::string held = LastLogLine()["id"];
    ASSERT_TRUE(Ran("held"));
    EXPECT_EQ(Home.Read("out/held/id"), held);
    auto input = nlohmann::json::parse(Home.Read("out/held/input.json"));
    EXPECT_EQ(input["id"], held);
    EXPECT_EQ(input["author"], "Jane Caller");
    EXPECT_NE(input.dump().find("wait for me"), std::string::npos) << input.dump();
    // The caller's line and the sysop's screen are ptys: the command has
    // neither, nor any socket.
    const std::string fds = Home.Read("out/held/fds");
    EXPECT_EQ(fds.find("/dev/pts"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("ptmx"), std::string::npos) << fds;
    EXPECT_EQ(fds.find("socket:"), std::string::npos) << fds;

    // The sysop's commands, each its own word; a removal's input is the
    // message that went.
    Home.Write("TARNWICK.INI",
               Home.Read("TARNWICK.INI").substr(0, Home.Read("TARNWICK.INI").find("hold")));
    const struct {
        std::vector<std::string> Args;
        const char* Change;
        const char* Holds;
    } rows[] = {
        {{"--approve", held}, "approved", "wait for me"},
        {{"--remove"}, "removed", "wait for me"},
        {{"--restore", held}, "restored", "wait for me"},
    };
    for (const auto& row : rows) {
        RunOutput run = Command(row.Args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        ASSERT_TRUE(Ran(row.Change)) << row.Change;
        EXPECT_EQ(Home.Read(std::string("out/") + row.Change + "/id"), held) << row.Change;
        EXPECT_NE(Home.Read(std::string("out/") + row.Change + "/input.json").find(row.Holds),
                  std::string::npos)
            << row.Change;
    }
    Saves("Bob Caller", "a plain save");
    ASSERT_TRUE(Ran("saved"));
    EXPECT_EQ(Home.Read("out/saved/id"), LastLogLine()["id"]);
    EXPECT_TRUE(LogLines("notify").empty()) << Home.Read("TARNWICK.LOG");
}

// The door does not wait for the command: the call ends at once, and a
// command that outlives notify-seconds is ended, with a line in the log.
TEST_F(NotifyE2E, ACommandThatRunsOnIsEndedWithALogLine) {
    Notifies("5", "notify-seconds = 1\n");
    auto run = Call("Jane Caller");
    CallerIntoEditor(*run);
    CallerTypes(*run, "quick", "quick");
    auto saved = std::chrono::steady_clock::now();
    CallerSaves(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    EXPECT_LT(std::chrono::steady_clock::now() - saved, std::chrono::seconds(4))
        << "the door's own pause is 2 s; the command sleeps 5";
    ASSERT_TRUE(Ran("saved"));
    EXPECT_FALSE(Home.Exists("out/saved/slept"));
    ASSERT_TRUE(Eventually([&] { return !LogLines("notify").empty(); }))
        << Home.Read("TARNWICK.LOG");
    auto line = LogLines("notify").front();
    EXPECT_EQ(line["user"], "Jane Caller");
    EXPECT_EQ(line["id"], Home.Read("out/saved/id"));
    EXPECT_NE(line["warning"].find("was ended after 1 s"), std::string::npos) << line["warning"];
    EXPECT_FALSE(Home.Exists("out/saved/slept")) << "ended, not left to finish";
}

TEST_F(NotifyE2E, ACommandThatCannotRunOrFailsIsLogged) {
    const struct {
        const char* Notify;
        const char* Exit;
        const char* Says;
        const char* Check;
    } rows[] = {
        {"./no-such-command", "127", "could not be started: No such file or directory",
         "warn notify ./no-such-command: ./no-such-command is no program that can be run"},
        {"sh -c 'echo out of paper >&2; exit 3'", "3", "failed with exit code 3: out of paper",
         "ok   notify sh -c 'echo out of paper >&2; exit 3': /"},
    };
    for (const auto& row : rows) {
        Home.Write("TARNWICK.LOG", "");
        Home.Write("TARNWICK.INI", std::string("notify = ") + row.Notify + "\n");
        RunOutput check = Command({"--check"});
        EXPECT_NE(check.Out.find(row.Check), std::string::npos) << check.Out;
        Saves("Jane Caller", "a message");
        EXPECT_EQ(LastLogLine()["outcome"], "saved") << "the call itself is not touched";
        ASSERT_TRUE(Eventually([&] { return !LogLines("notify").empty(); })) << row.Notify;
        auto line = LogLines("notify").front();
        EXPECT_EQ(line["exit"], row.Exit) << row.Notify;
        EXPECT_NE(line["warning"].find(row.Says), std::string::npos) << line["warning"];
    }
}

// The recipe's script, as docs/recipes.md gives it, mails a held message
// to the sysop: the change and the id in the subject, how to judge it, and
// the message as the next caller would see it in the body.
TEST_F(NotifyE2E, TheMailRecipeSendsTheSysopTheMessage) {
    std::ifstream in(SourcePath("docs/recipes.md"), std::ios::binary);
    std::string recipes((std::istreambuf_iterator<char>(in)), {});
    size_t mail = recipes.find("**A mail to the sysop**");
    ASSERT_NE(mail, std::string::npos);
    size_t start = recipes.find("```sh\n", mail) + 6;
    size_t end = recipes.find("```", start);
    Home.Write("mail-the-sysop.sh", recipes.substr(start, end - start));
    Home.Write("sendmail",
               "#!/bin/sh\necho \"$@\" > \"$0.args\"\ncat > \"$0.mail.tmp\"\nmv \"$0.mail.tmp\" "
               "\"$0.mail\"\n");
    chmod(Home.File("mail-the-sysop.sh").c_str(), 0755);
    chmod(Home.File("sendmail").c_str(), 0755);
    Home.Write("TARNWICK.INI",
               "hold = yes\nnotify = ./mail-the-sysop.sh sysop@harbourlight.example\n");
    std::string bin = BinaryPath("tarnwick");
    auto run = Call("Jane Caller", {},
                    {"SENDMAIL=" + Home.File("sendmail"),
                     "PATH=" + bin.substr(0, bin.rfind('/')) + ":/usr/bin:/bin"});
    CallerIntoEditor(*run);
    CallerTypes(*run, "please let this through", "through");
    CallerSaves(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    const std::string id = LastLogLine()["id"];
    ASSERT_TRUE(Eventually([&] { return Home.Exists("sendmail.mail"); }))
        << Home.Read("TARNWICK.LOG");
    EXPECT_EQ(Home.Read("sendmail.args"), "-i -- sysop@harbourlight.example\n");
    const std::string sent = Home.Read("sendmail.mail");
    EXPECT_NE(sent.find("To: sysop@harbourlight.example\nSubject: Tarnwick: held " + id + "\n"),
              std::string::npos)
        << sent;
    EXPECT_NE(sent.find("tarnwick --approve " + id), std::string::npos) << sent;
    EXPECT_NE(sent.find("please let this through"), std::string::npos) << sent;
    EXPECT_NE(sent.find("left by Jane Caller"), std::string::npos) << sent;
}

}  // namespace
