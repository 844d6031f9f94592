// The sysop's side, end to end on the real door: the call log, the archive,
// taking a message down and bringing one back, and the published forms.
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";
const char* const FakeTimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

std::map<std::string, std::string> Fields(const std::string& line) {
    return LogFields(line);
}
std::vector<std::string> Lines(const std::string& text) {
    return TextLines(text);
}

// A door's folder shared by its nodes, and the runs of the door in it.
class SysopE2E : public ::testing::Test {
protected:
    void SetUp() override {
        Home.Write("TARNWICK.CFG", MakeConfig("Test BBS", Home.File("HELLO3.BBS")));
        Home.Write("MLOGON.ASC", "%CLSHello\r\n");
    }
    // A call on a node folder of its own; Env gets TZ one hour east.
    std::unique_ptr<DoorRun> Call(const TempDir& node, const std::string& user,
                                  std::vector<std::string> args = {},
                                  std::vector<std::string> env = {}, int minutes = 60) {
        node.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, user, minutes));
        RunOptions options;
        options.Args = {"--home", Home.Path()};
        options.Args.insert(options.Args.end(), args.begin(), args.end());
        options.Args.push_back(node.Path());
        options.Env = {"TZ=XXX-1"};
        options.Env.insert(options.Env.end(), env.begin(), env.end());
        return std::make_unique<DoorRun>(node.Path(), options);
    }
    // A sysop's command in a shell: its output, exit code in *status.
    std::string Command(std::vector<std::string> args, int* status, std::string* errors = nullptr) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--home", Home.Path()};
        options.Args.insert(options.Args.end(), args.begin(), args.end());
        options.Env = {"TZ=XXX-1", "COLUMNS=200"};
        RunOutput run = RunForOutput(Home.Path(), options);
        *status = run.Exit;
        if (errors) *errors = run.Err;
        return run.Out;
    }
    static void IntoEditor(DoorRun& run) { CallerIntoEditor(run); }
    static void Type(DoorRun& run, const std::string& text, const std::string& until) {
        CallerTypes(run, text, until);
    }
    static void Command(DoorRun& run, const std::string& key) { CallerCommand(run, key); }
    static void Save(DoorRun& run, const std::string& anonymous) { CallerSaves(run, anonymous); }
    // A whole call that saves text; the door's closing pause is waited out
    // now, or with the other calls' at the end of the test (ClosingCalls).
    void SaveMessage(const std::string& user, const std::string& text,
                     const std::string& anonymous = "n", std::vector<std::string> args = {},
                     bool waitForTheEnd = true) {
        Nodes.push_back(std::make_unique<TempDir>());
        auto run = Call(*Nodes.back(), user, args);
        IntoEditor(*run);
        std::string shown = std::regex_replace(text, std::regex("@[0-9A-F]{2}@"), "");
        Type(*run, text, shown.substr(shown.size() > 8 ? shown.size() - 8 : 0));
        Save(*run, anonymous);
        if (waitForTheEnd) {
            EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
        }
        Closing.push_back(std::move(run));
    }
    void ClosingCalls() {
        for (auto& run : Closing) EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
        Closing.clear();
    }
    std::vector<std::unique_ptr<TempDir>> Nodes;
    std::vector<std::unique_ptr<DoorRun>> Closing;
    std::vector<std::string> LogLines() { return Lines(Home.Read("TARNWICK.LOG")); }
    TempDir Home;
};

// Each way a call ends leaves one line that says how.
TEST_F(SysopE2E, EachCallLeavesOneLineInTheLog) {
    bool fakeTime = access(FakeTimeLibrary, R_OK) == 0;
#if defined(__SANITIZE_ADDRESS__)
    fakeTime = false;  // libfaketime cannot be preloaded under AddressSanitizer; the plain build
                       // runs the idle case
#endif
    struct Case {
        const char* Name;
        std::function<void(DoorRun&)> Act;
        int Exit;
        std::map<std::string, std::string> Want;  // "" : the field is absent
        std::vector<std::string> Args = {};
        bool Idle = false;
        int Minutes = 60;
    } cases[] = {
        {"saved",
         [](DoorRun& r) {
             IntoEditor(r);
             Type(r, "hello there\rsecond line", "second line");
             Save(r, "n");
         },
         0,
         {{"outcome", "saved"}, {"lines", "2"}, {"anonymous", "no"}, {"user", "Sam Sysop"}}},
        {"anonymous",
         [](DoorRun& r) {
             IntoEditor(r);
             Type(r, "who am I", "who am I");
             Save(r, "y");
         },
         0,
         {{"outcome", "saved"}, {"lines", "1"}, {"anonymous", "yes"}, {"user", "Sam Sysop"}}},
        {"declined",
         [](DoorRun& r) {
             ASSERT_TRUE(r.WaitForCaller("Press a key"));
             r.Caller("k");
             ASSERT_TRUE(r.WaitForCaller(Question));
             r.Caller("n");
         },
         0,
         {{"outcome", "declined"}, {"lines", ""}, {"id", ""}, {"anonymous", ""}}},
        {"aborted",
         [](DoorRun& r) {
             IntoEditor(r);
             Type(r, "never mind", "never mind");
             Command(r, "a");
         },
         0,
         {{"outcome", "aborted"}, {"id", ""}}},
        {"punted",
         [](DoorRun& r) {
             IntoEditor(r);
             Type(r, "unwanted", "unwanted");
             r.Sysop("\x1bp");
         },
         3,
         {{"outcome", "punted"}}},
        {"hung up",
         [](DoorRun& r) {
             IntoEditor(r);
             Type(r, "half a", "half a");
             r.HangUp();
         },
         10,
         {{"outcome", "carrier"}}},
        {"time used up", [](DoorRun&) {}, 10, {{"outcome", "time"}}, {}, false, 0},
        {"idle",
         [](DoorRun& r) {
             IntoEditor(r);
             ASSERT_TRUE(r.WaitForCaller("Are you still there?", 10000));
         },
         10,
         {{"outcome", "idle"}},
         {"--idle", "1"},
         true},
    };
    const std::regex time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+01:00)");
    for (const auto& c : cases) {
        if (c.Idle && !fakeTime) continue;
        Home.Write("TARNWICK.LOG", "");
        TempDir node;
        std::vector<std::string> env;
        if (c.Idle) env = {std::string("LD_PRELOAD=") + FakeTimeLibrary, "FAKETIME=+0 x20"};
        auto run = Call(node, "Sam Sysop", c.Args, env, c.Minutes);
        c.Act(*run);
        EXPECT_EQ(run->WaitExit(15000), c.Exit) << c.Name << run->Stderr;
        auto lines = LogLines();
        ASSERT_EQ(lines.size(), 1u) << c.Name << ": " << Home.Read("TARNWICK.LOG");
        auto fields = Fields(lines[0]);
        EXPECT_TRUE(std::regex_match(fields["time"], time)) << c.Name << ": " << lines[0];
        EXPECT_EQ(fields["node"], "1") << c.Name;
        EXPECT_EQ(fields["line"], "device") << c.Name << ": the caller's pty";
        EXPECT_EQ(fields["exit"], std::to_string(c.Exit)) << c.Name;
        for (const auto& [key, value] : c.Want) {
            if (value.empty())
                EXPECT_EQ(fields.count(key), 0u) << c.Name << ": " << key << " in " << lines[0];
            else
                EXPECT_EQ(fields[key], value) << c.Name << ": " << key << " in " << lines[0];
        }
        if (fields["outcome"] == "saved") {
            // The id names the archived copy of what the next caller sees.
            std::string id = fields["id"];
            EXPECT_TRUE(std::regex_match(id, std::regex(R"(\d{8}-\d{6}-n1(-\d+)?)"))) << id;
            EXPECT_EQ(Home.Read("archive/" + id + "/MESSAGE.BBS"), Home.Read("HELLO3.BBS"))
                << c.Name;
        }
    }
}

// A run-time error and a line that cannot be used say what they were.
TEST_F(SysopE2E, ErrorsAreLoggedWithTheirReport) {
    std::filesystem::remove(Home.File("MLOGON.ASC"));
    TempDir node;
    auto run = Call(node, "Sam Sysop");
    EXPECT_EQ(run->WaitExit(), 2);
    auto fields = Fields(LogLines().at(0));
    EXPECT_EQ(fields["outcome"], "error");
    EXPECT_EQ(fields["exit"], "2");
    EXPECT_EQ(fields["error"], "Runtime error 002 at opening MLOGON.ASC.");
    Home.Write("MLOGON.ASC", "%CLSHello\r\n");
    auto nowhere = Call(node, "Sam Sysop", {"--line", "/dev/no-such-tty"});
    EXPECT_EQ(nowhere->WaitExit(), 1);
    fields = Fields(LogLines().at(1));
    EXPECT_EQ(fields["outcome"], "error");
    EXPECT_NE(fields["error"].find("/dev/no-such-tty"), std::string::npos) << fields["error"];
    EXPECT_EQ(fields["line"], "device") << "the kind of line named, which could not be opened";
    // --log elsewhere, and --log none.
    TempDir elsewhere;
    auto logged = Call(node, "Sam Sysop",
                       {"--line", "/dev/no-such-tty", "--log", elsewhere.File("calls.log")});
    EXPECT_EQ(logged->WaitExit(), 1);
    EXPECT_EQ(Lines(elsewhere.Read("calls.log")).size(), 1u);
    auto quiet = Call(node, "Sam Sysop", {"--line", "/dev/no-such-tty", "--log", "none"});
    EXPECT_EQ(quiet->WaitExit(), 1);
    EXPECT_EQ(LogLines().size(), 2u);
}

// Fifty nodes saving at once: fifty whole lines, fifty archived messages.
TEST_F(SysopE2E, FiftyNodesSavingAtOnceLeaveFiftyWholeLines) {
    constexpr int Nodes = 50;
    for (int code : CallersSaveAtOnce(Home.Path(), Nodes)) EXPECT_EQ(code, 0);
    auto lines = LogLines();
    ASSERT_EQ(lines.size(), size_t(Nodes));
    std::set<std::string> users, ids;
    for (const auto& line : lines) {
        auto fields = Fields(line);
        EXPECT_EQ(fields["outcome"], "saved") << line;
        EXPECT_EQ(line.substr(0, 5), "time=") << line;
        users.insert(fields["user"]);
        ids.insert(fields["id"]);
    }
    EXPECT_EQ(users.size(), size_t(Nodes)) << "every line whole, one per caller";
    EXPECT_EQ(ids.size(), size_t(Nodes)) << "an id of its own for each, though all are node 1";
    int status = -1;
    EXPECT_EQ(ListedMessages(Command({"--list"}, &status)).size(), size_t(Nodes));
}

// The real author of an anonymous message, a message taken down so that
// neither the next caller nor CTRL-Q finds it, and brought back whole.
TEST_F(SysopE2E, ListRemoveAndRestore) {
    SaveMessage("Jane Caller", "@0E@first, posted anonymously", "y", {}, false);
    std::string firstFile = Home.Read("HELLO3.BBS");
    SaveMessage("Bob Second", "the second message", "n", {}, false);
    ClosingCalls();
    std::string secondFile = Home.Read("HELLO3.BBS"), secondQuote = Home.Read("RECALL.DAT");
    int status = -1;
    auto list = ListedMessages(Command({"--list"}, &status));
    EXPECT_EQ(status, 0);
    ASSERT_EQ(list.size(), 2u);
    std::string second = list[0].Id(), first = list[1].Id();
    EXPECT_NE(list[0].Heading.find(second + " * "), std::string::npos)
        << "the current one is marked: " << list[0].Heading;
    EXPECT_NE(list[0].Heading.find("Bob Second"), std::string::npos) << list[0].Heading;
    EXPECT_EQ(list[0].Text, "the second message");
    EXPECT_NE(list[1].Heading.find(first + "   "), std::string::npos) << list[1].Heading;
    EXPECT_NE(list[1].Heading.find("Jane Caller (anonymous)"), std::string::npos)
        << list[1].Heading;
    EXPECT_EQ(list[1].Text, "first, posted anonymously");
    EXPECT_NE(firstFile.find("ANONYMOUS"), std::string::npos) << "the message itself names nobody";
    EXPECT_EQ(Command({"--list"}, &status).find("@0E@"), std::string::npos) << "no colour codes";

    std::string out = Command({"--remove"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find(second), std::string::npos) << out;
    EXPECT_EQ(Home.Read("HELLO3.BBS"), "") << "emptied, as a save with nothing typed leaves it";
    EXPECT_FALSE(Home.Exists("RECALL.DAT"));
    auto removed = Fields(LogLines().back());
    EXPECT_EQ(removed["outcome"], "removed");
    EXPECT_EQ(removed["id"], second);
    EXPECT_EQ(removed.count("node"), 0u);
    EXPECT_NE(Command({"--list"}, &status).find(second), std::string::npos)
        << "the archive keeps it";
    {
        // The next writer's CTRL-Q brings nothing in.
        TempDir node;
        auto run = Call(node, "Curious Caller");
        IntoEditor(*run);
        run->Caller("\x11");
        Type(*run, "x", "x");
        EXPECT_FALSE(run->CallerScreen.Contains("second message"));
        EXPECT_FALSE(run->CallerScreen.Contains("This quote from"));
        Command(*run, "a");
        EXPECT_EQ(run->WaitExit(), 0);
    }
    {
        // --show shows nothing, and takes the options of the call without
        // acting on them.
        TempDir node, web;
        size_t logged = LogLines().size();
        auto run = Call(node, "Next Caller",
                        {"--show", "--publish", "text:" + web.File("msg.txt"), "--keep", "1"});
        EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
        EXPECT_EQ(run->CallerBytes, "");
        EXPECT_FALSE(web.Exists("msg.txt"));
        EXPECT_EQ(LogLines().size(), logged) << "a logon step is no call";
    }

    Command({"--restore", second}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Home.Read("HELLO3.BBS"), secondFile) << "byte for byte";
    EXPECT_EQ(Home.Read("RECALL.DAT"), secondQuote);
    auto restored = Fields(LogLines().back());
    EXPECT_EQ(restored["outcome"], "restored");
    EXPECT_EQ(restored["id"], second);
    EXPECT_NE(ListedMessages(Command({"--list"}, &status))[0].Heading.find(second + " * "),
              std::string::npos);

    std::string errors;
    Command({"--restore", "20991231-235959-n9"}, &status, &errors);
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("no message 20991231-235959-n9"), std::string::npos) << errors;
    EXPECT_EQ(Home.Read("HELLO3.BBS"), secondFile) << "nothing changed";
    Command({"--restore", "../TARNWICK.CFG"}, &status);
    EXPECT_EQ(status, 1);
}

// --list at 80 columns: each message in two lines, the second the first line
// the writer typed (a reply's quote left out) as wide as the terminal; an
// empty archive and a message taken down twice say so.
TEST_F(SysopE2E, TheListAtEightyColumns) {
    auto list80 = [&](int* status) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--home", Home.Path(), "--list"};
        options.Env = {"TZ=XXX-1", "COLUMNS=80"};
        RunOutput run = RunForOutput(Home.Path(), options);
        *status = run.Exit;
        return run.Out;
    };
    int status = -1;
    EXPECT_EQ(list80(&status), "The archive holds no message.\n");
    EXPECT_EQ(status, 0);
    SaveMessage("Jane Caller", "the first message, to be answered");
    {
        // A reply: CTRL-Q brings the first message in as a quote, then the
        // writer types a long first line of their own.
        Nodes.push_back(std::make_unique<TempDir>());
        auto run = Call(*Nodes.back(), "Bob Second");
        IntoEditor(*run);
        run->Caller("\x11");
        ASSERT_TRUE(run->WaitForCaller("to be answered"));
        std::string mine =
            "Thanks for the tip about the file area, Jane; I found the archive I was after there";
        Type(*run, mine, "after there");
        Save(*run, "n");
        EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    }
    std::string out = list80(&status);
    for (const std::string& line : Lines(out)) {
        size_t characters = 0;
        for (unsigned char c : line) characters += (c & 0xC0) != 0x80;
        EXPECT_LE(characters, 80u) << line;
    }
    auto listed = ListedMessages(out);
    ASSERT_EQ(listed.size(), 2u) << out;
    EXPECT_NE(listed[0].Heading.find("Bob Second"), std::string::npos) << listed[0].Heading;
    EXPECT_EQ(listed[0].Text,
              "Thanks for the tip about the file area, Jane; I found the archive I was")
        << "the writer's own first line (as the editor wrapped it), not the quote's header";
    EXPECT_EQ(listed[1].Text, "the first message, to be answered");
    Command({"--remove"}, &status);
    size_t logged = LogLines().size();
    EXPECT_EQ(Command({"--remove"}, &status), "There is no message to take down.\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LogLines().size(), logged) << "nothing done, nothing logged";
}

TEST_F(SysopE2E, KeepThreeKeepsThree) {
    for (int i = 1; i <= 5; ++i)
        SaveMessage("Caller " + std::to_string(i), "message " + std::to_string(i), "n",
                    {"--keep", "3"}, false);
    ClosingCalls();
    int status = -1;
    auto list = ListedMessages(Command({"--list"}, &status));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Text, "message 5");
    EXPECT_EQ(list[2].Text, "message 3");
    int folders = 0;
    for (auto& e : std::filesystem::directory_iterator(Home.File("archive")))
        folders += e.is_directory();
    EXPECT_EQ(folders, 3);
    std::set<std::string> ids;
    for (const auto& line : LogLines()) ids.insert(Fields(line)["id"]);
    EXPECT_EQ(ids.size(), 5u) << "an id is never given twice, also once its message is pruned";
    SaveMessage("Caller 6", "message 6", "n", {"--keep", "0"});
    EXPECT_TRUE(ListedMessages(Command({"--list"}, &status)).empty()) << "--keep 0 keeps none";
    EXPECT_EQ(Fields(LogLines().back()).count("id"), 0u) << "no id for a message that is not kept";
}

// Every save, removal and restore writes each published form again, as
// --render writes it from the message file.
TEST_F(SysopE2E, EverySaveRemovalAndRestorePublishes) {
    TempDir web;
    const std::vector<std::pair<std::string, std::string>> forms = {{"ansi", "msg.ans"},
                                                                    {"utf8", "msg.utf8.ans"},
                                                                    {"text", "msg.txt"},
                                                                    {"html", "msg.html"},
                                                                    {"png", "msg.png"}};
    std::vector<std::string> publish;
    for (const auto& [format, name] : forms) {
        publish.push_back("--publish");
        publish.push_back(format + ":" + web.File(name));
    }
    auto rendered = [&](const std::string& format) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--render", Home.File("HELLO3.BBS"), "--format", format};
        RunOutput run = RunForOutput(Home.Path(), options);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        return run.Out;
    };
    // --render writes what --publish writes, but for what only the archive
    // knows: the time the message was left, on the page.
    auto published = [&](const char* when) {
        for (const auto& [format, name] : forms) {
            std::string form = web.Read(name);
            if (format == "html") {
                size_t left = form.find("<p>Left on <time datetime=\"");
                EXPECT_NE(left, std::string::npos) << when;
                if (left != std::string::npos)
                    form.erase(left, form.find("</p>\n", left) + 5 - left);
            }
            EXPECT_EQ(form, rendered(format)) << when << ": " << format;
        }
    };
    SaveMessage("Jane Caller", "@0E@yellow <&>\" @1F@on blue", "n", publish);
    published("after the save");
    EXPECT_NE(web.Read("msg.html").find("&lt;&amp;&gt;&quot;"), std::string::npos);
    EXPECT_EQ(web.Read("msg.png").substr(1, 3), "PNG");
    int status = -1;
    std::string id = Fields(LogLines().back())["id"];

    std::vector<std::string> remove = {"--remove"};
    remove.insert(remove.end(), publish.begin(), publish.end());
    Command(remove, &status);
    EXPECT_EQ(status, 0);
    for (const char* name : {"msg.ans", "msg.utf8.ans", "msg.txt"}) {
        EXPECT_TRUE(web.Exists(name)) << name;
        EXPECT_EQ(web.Read(name), "") << name;
    }
    EXPECT_NE(web.Read("msg.html").find("There is no message yet."), std::string::npos);
    EXPECT_FALSE(web.Exists("msg.png")) << "no message, no picture";

    std::vector<std::string> restore = {"--restore", id};
    restore.insert(restore.end(), publish.begin(), publish.end());
    Command(restore, &status);
    EXPECT_EQ(status, 0);
    published("after the restore");
    int hidden = 0;
    for (auto& e : std::filesystem::directory_iterator(web.Path()))
        hidden += e.path().filename().string()[0] == '.';
    EXPECT_EQ(hidden, 0) << "each written whole beside it and renamed";
}

// A form that cannot be written: the call ends as ever, the others are
// written, and the log and standard error say why.
// A message file of no bytes is no message in every form: a caller's save
// with nothing typed publishes what --remove publishes, and --render of
// either file writes the same.
TEST_F(SysopE2E, AnEmptyMessageIsNoMessageInEveryForm) {
    TempDir afterSave, afterRemove;
    const std::vector<std::pair<std::string, std::string>> forms = {{"ansi", "msg.ans"},
                                                                    {"utf8", "msg.utf8.ans"},
                                                                    {"text", "msg.txt"},
                                                                    {"html", "msg.html"},
                                                                    {"png", "msg.png"}};
    auto publishTo = [&](const TempDir& web) {
        std::vector<std::string> publish;
        for (const auto& [format, name] : forms) {
            publish.push_back("--publish");
            publish.push_back(format + ":" + web.File(name));
        }
        return publish;
    };
    {
        Nodes.push_back(std::make_unique<TempDir>());
        auto run = Call(*Nodes.back(), "Jane Caller", publishTo(afterSave));
        IntoEditor(*run);
        Save(*run, "n");
        EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    }
    ASSERT_EQ(Home.Read("HELLO3.BBS"), "") << "a save with nothing typed";
    std::map<std::string, std::string> rendered;
    for (const auto& [format, name] : forms) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--render", Home.File("HELLO3.BBS"), "--format", format};
        RunOutput run = RunForOutput(Home.Path(), options);
        EXPECT_EQ(run.Exit, 0) << format << run.Err;
        rendered[format] = run.Out;
    }
    int status = -1;
    std::vector<std::string> remove = {"--remove"};
    for (const std::string& word : publishTo(afterRemove)) remove.push_back(word);
    Command(remove, &status);
    EXPECT_EQ(status, 0);
    for (const auto& [format, name] : forms) {
        EXPECT_EQ(afterSave.Exists(name), format != "png") << format << ": no message, no picture";
        EXPECT_EQ(afterSave.Read(name), afterRemove.Read(name)) << format;
        EXPECT_EQ(afterSave.Read(name), rendered[format]) << format;
    }
    EXPECT_EQ(rendered["ansi"], "");
    EXPECT_NE(rendered["html"].find("There is no message yet."), std::string::npos);
}

// The json form and the atom feed end to end, read by real parsers: the
// archive's facts of the message, its author as the next caller sees it,
// and no real name of an anonymous message anywhere; a message taken down
// leaves the feed and comes back with --restore.
TEST_F(SysopE2E, TheJsonFormAndTheFeedNameNobodyWhoPostedAnonymously) {
    TempDir web;
    Home.Write("TARNWICK.INI", "feed-id = tag:example.org,2026:harbour\n");
    std::vector<std::string> publish = {"--publish", "json:" + web.File("msg.json"), "--publish",
                                        "atom:" + web.File("feed.xml")};
    SaveMessage("Jane Realname", "signed by nobody", "y", publish);
    std::string id = Fields(LogLines().back())["id"];
    ASSERT_FALSE(id.empty());
    for (const char* name : {"msg.json", "feed.xml"})
        EXPECT_EQ(web.Read(name).find("Realname"), std::string::npos)
            << name << ": " << web.Read(name);
    nlohmann::json message = nlohmann::json::parse(web.Read("msg.json"));
    EXPECT_EQ(message["author"], "ANONYMOUS");
    EXPECT_EQ(message["id"], id);
    EXPECT_EQ(message["node"], 1);
    EXPECT_EQ(message["board"], "Test BBS");
    EXPECT_EQ(std::string(message["time"]).size(), 25u) << message["time"];
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Args = {"--render", Home.File("HELLO3.BBS"), "--format", "json"};
    nlohmann::json rendered = nlohmann::json::parse(RunForOutput(Home.Path(), options).Out);
    EXPECT_TRUE(rendered["id"].is_null() && rendered["time"].is_null() &&
                rendered["node"].is_null());
    EXPECT_EQ(rendered["lines"], message["lines"])
        << "--render writes what --publish wrote but the archive's facts";

    auto entriesOf = [&]() {
        std::string feed = web.Read("feed.xml");
        xmlDocPtr doc =
            xmlReadMemory(feed.data(), int(feed.size()), "feed.xml", nullptr, XML_PARSE_NONET);
        EXPECT_NE(doc, nullptr) << feed;
        int entries = 0;
        if (doc) {
            for (xmlNodePtr n = xmlDocGetRootElement(doc)->children; n; n = n->next)
                entries += n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "entry") == 0;
            xmlFreeDoc(doc);
        }
        return entries;
    };
    EXPECT_EQ(entriesOf(), 1);
    EXPECT_NE(web.Read("feed.xml").find("<id>tag:example.org,2026:harbour/" + id + "</id>"),
              std::string::npos);
    int status = -1;
    std::vector<std::string> remove = {"--remove"};
    remove.insert(remove.end(), publish.begin(), publish.end());
    Command(remove, &status);
    EXPECT_EQ(entriesOf(), 0) << "taken down";
    EXPECT_NE(ListedMessages(Command({"--list"}, &status))[0].Heading.find("(taken down)"),
              std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(web.Read("msg.json"))["message"], false);
    std::vector<std::string> restore = {"--restore", id};
    restore.insert(restore.end(), publish.begin(), publish.end());
    Command(restore, &status);
    EXPECT_EQ(entriesOf(), 1) << "restored";
    EXPECT_EQ(ListedMessages(Command({"--list"}, &status))[0].Heading.find("(taken down)"),
              std::string::npos);
}

TEST_F(SysopE2E, APublicationThatCannotBeWrittenCostsTheCallNothing) {
    TempDir web;
    SaveMessage("Jane Caller", "still saved", "n",
                {"--publish", "html:/nonexistent-folder/msg.html", "--publish",
                 "text:" + web.File("msg.txt")});
    EXPECT_NE(Home.Read("HELLO3.BBS").find("still saved"), std::string::npos);
    EXPECT_NE(web.Read("msg.txt").find("still saved"), std::string::npos);
    auto fields = Fields(LogLines().back());
    EXPECT_EQ(fields["outcome"], "saved");
    EXPECT_EQ(fields["exit"], "0");
    EXPECT_NE(
        fields["warning"].find("cannot publish html:/nonexistent-folder/msg.html: path not found"),
        std::string::npos)
        << fields["warning"];
    std::string errors = Closing.back()->Stderr;
    EXPECT_NE(errors.find("tarnwick: cannot publish html:/nonexistent-folder/msg.html"),
              std::string::npos)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line: " << errors;
}

}  // namespace
