// The message for the next caller, end to end: typing, the commands, the quote
// store, the message file, the chat and the hot keys, on the real door.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";
const std::string Rule = "@0E@" + std::string(79, '\xCD') + "\r\n";

std::string MessageFile(const std::string& author, const std::vector<std::string>& lines) {
    std::string out = "@CLS@\r\n@01@\xC4\xC4 @0B@Vizuruz ad ive Ziru Vurove left by @0D@" + author +
                      " @01@\xC4\xC4\r\n" + Rule;
    for (const auto& l : lines) out += "@0F@" + l + "\r\n";
    out += Rule +
           "@09@Vizuruz ad ive Ziru Vurove by Kestrix@03@ \xC4 Tarnwick for Linux@0F@\r\n \r\n "
           "\r\n@PAUSE@\r\n";
    return out;
}

std::string QuoteLine(const std::string& record, int n) {
    size_t at = 2 + 256 * size_t(n - 1);
    return record.substr(at + 1, size_t(uint8_t(record[at])));
}

int ResumeLine(const std::string& record) {
    return int(int16_t(uint8_t(record[0]) | uint8_t(record[1]) << 8));
}

class EditorE2E : public ::testing::Test {
protected:
    void SetUp() override { Prepare(Dir); }
    static void Prepare(const TempDir& dir, const std::string& name = "Sam Sysop",
                        const std::string& path = "HELLO3.BBS") {
        dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, name, 60));
        dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", path));
        dir.Write("MLOGON.ASC", "%CLSHello\r\n");
    }
    std::unique_ptr<DoorRun> Start(RunOptions options = {}) {
        return std::make_unique<DoorRun>(Dir.Path(), options);
    }
    static void IntoEditor(DoorRun& run) { CallerIntoEditor(run); }
    static void Type(DoorRun& run, const std::string& text, const std::string& until) {
        CallerTypes(run, text, until);
    }
    static void Command(DoorRun& run, const std::string& key) { CallerCommand(run, key); }
    static void Save(DoorRun& run, const std::string& anonymous) { CallerSaves(run, anonymous); }
    TempDir Dir;
};

TEST_F(EditorE2E, AMessageIsTypedAndSaved) {
    auto run = Start();
    IntoEditor(*run);
    EXPECT_TRUE(run->CallerScreen.Contains("Zidorez az Ovar Uverad Door for Wildcat 3.x"));
    EXPECT_TRUE(run->WaitForSysop("Zidorez az Ovar Uverad Door for Wildcat 3.x"));
    std::string letters(70, 'a');
    Type(*run, letters + " wo", "02: wo");
    Type(*run, "rd\r", "03:");
    Type(*run, "@0C@red @0E@x@0A@\b\bz\r", "04:");
    Save(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0);

    EXPECT_EQ(Dir.Read("HELLO3.BBS"),
              MessageFile("Sam Sysop", {letters + " ", "word", "@0C@red @0E@z"}));
    std::string recall = Dir.Read("RECALL.DAT");
    ASSERT_EQ(recall.size(), 25602u);
    EXPECT_EQ(ResumeLine(recall), 6);
    EXPECT_EQ(QuoteLine(recall, 1), "@09@\xC4\xC4 @05@This quote from a message by @0F@Sam Sysop");
    EXPECT_EQ(QuoteLine(recall, 2), "");
    EXPECT_EQ(QuoteLine(recall, 3), "@03@SS@09@>@07@ " + letters);
    EXPECT_EQ(QuoteLine(recall, 4), "@03@SS@09@>@07@ word" + std::string(66, ' '));
    EXPECT_EQ(QuoteLine(recall, 5), "@03@SS@09@>@07@ red z" + std::string(65, ' '));
    EXPECT_EQ(QuoteLine(recall, 6), "");
    // The caller saw the colour of the code, not the code.
    EXPECT_FALSE(run->CallerScreen.Contains("@0C@"));
}

// A caller's terminal sends ESC [ A for the up arrow: nothing of it is a key
// of the editor, and the text typed after it stays text.
TEST_F(EditorE2E, AnArrowKeyIsNoCommand) {
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "first line\r", "02:");
    run->Caller("\x1b[A");
    Type(*run, "second line", "second line");
    EXPECT_FALSE(run->CallerScreen.Contains("Command?"));
    Save(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), MessageFile("Sam Sysop", {"first line", "second line"}));
}

TEST_F(EditorE2E, AnAnonymousSaveNamesNobody) {
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "who am I", "who am I");
    Save(*run, "y");
    EXPECT_TRUE(run->WaitForSysop("USER: Sam Sysop")) << "the status line keeps the caller's name";
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), MessageFile("ANONYMOUS", {"who am I"}));
    EXPECT_EQ(QuoteLine(Dir.Read("RECALL.DAT"), 3).substr(0, 15), "@03@A@09@>@07@ ");
}

TEST_F(EditorE2E, AbortLeavesTheFilesAsTheyWere) {
    Dir.Write("HELLO3.BBS", "the previous message");
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "never mind", "never mind");
    Command(*run, "a");
    ASSERT_TRUE(run->WaitForCaller("Message aborted!"));
    ASSERT_TRUE(run->WaitForCaller("Now returning to Test BBS..."));
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), "the previous message");
    EXPECT_FALSE(Dir.Exists("RECALL.DAT"));
}

TEST_F(EditorE2E, RedoAndEdit) {
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "first try\r", "02:");
    Command(*run, "r");
    ASSERT_TRUE(run->WaitFor([&] { return !run->CallerScreen.Contains("first try"); }));
    ASSERT_TRUE(run->WaitForCaller("01:"));
    Type(*run, "one   \rtwo\r", "03:");
    Command(*run, "e");
    ASSERT_TRUE(run->WaitForCaller("Enter the line #:"));
    run->WaitFor([] { return false; }, 50);
    run->Caller("9\r");
    ASSERT_TRUE(run->WaitForCaller("That line doesn'exist!  (press a key)"));
    run->WaitFor([] { return false; }, 50);
    run->Caller("k");
    ASSERT_TRUE(run->WaitFor([&] { return !run->CallerScreen.Contains("doesn'exist"); }));
    Command(*run, "e");
    ASSERT_TRUE(run->WaitForCaller("Enter the line #:"));
    run->WaitFor([] { return false; }, 50);
    run->Caller("1\r");
    ASSERT_TRUE(run->WaitForCaller("01: one"));
    run->WaitFor([] { return false; }, 50);
    run->Caller("\b\b\bUNO\r");
    ASSERT_TRUE(run->WaitForCaller("01: UNO"));
    Command(*run, "c");
    ASSERT_TRUE(run->WaitForCaller("03:"));
    Save(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), MessageFile("Sam Sysop", {"UNO", "two"}));
}

TEST_F(EditorE2E, Line100BringsTheCommandPrompt) {
    for (bool byWrap : {false, true}) {
        TempDir dir;
        Prepare(dir);
        DoorRun run(dir.Path());
        IntoEditor(run);
        std::string keys;
        for (int i = 1; i < 99; ++i) keys += "line " + std::to_string(i) + "\r";
        keys += byWrap ? std::string(73, 'w') : "line 99\r";
        Type(run, keys, "Command?");
        run.WaitFor([] { return false; }, 50);
        run.Caller("c");
        auto prompts = [&] {
            int n = 0;
            for (size_t at = run.CallerBytes.find("Command?"); at != std::string::npos;
                 at = run.CallerBytes.find("Command?", at + 1))
                ++n;
            return n;
        };
        ASSERT_TRUE(run.WaitFor([&] { return prompts() == 2; }))
            << "Continue brings the prompt back at once";
        Save(run, "n");
        EXPECT_EQ(run.WaitExit(), 0);
        std::string message = dir.Read("HELLO3.BBS");
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 8 + 99) << byWrap;
        EXPECT_EQ(message.find(std::string(73, 'w')), std::string::npos)
            << "line 100 is no part of it";
    }
}

TEST_F(EditorE2E, CtrlQAnswersThePreviousMessage) {
    {
        auto first = Start();
        IntoEditor(*first);
        Type(*first, "first\rsecond\rthird", "third");
        Save(*first, "n");
        ASSERT_EQ(first->WaitExit(), 0);
    }
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "\x11", "06:");
    EXPECT_TRUE(run->CallerScreen.Contains("This quote from a message by Sam Sysop"));
    EXPECT_TRUE(run->CallerScreen.Contains("05: SS> third"));
    Type(*run, "my answer", "06: my answer");
    Save(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0);
    std::string message = Dir.Read("HELLO3.BBS");
    EXPECT_NE(message.find("@0F@@03@SS@09@>@07@ first"), std::string::npos);
    EXPECT_NE(message.find("@0F@my answer\r\n"), std::string::npos);
}

// CTRL-Q with no message to quote sends nothing at all, to the caller or to
// the sysop's screen: its byte is XON to a terminal, a glyph on a BBS one.
TEST_F(EditorE2E, CtrlQWithNothingToQuoteSendsNothing) {
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "ab", "01: ab");
    size_t caller = run->CallerBytes.size(), sysop = run->SysopBytes.size();
    run->Caller("\x11");
    run->WaitFor([] { return false; }, 300);
    EXPECT_EQ(run->CallerBytes.substr(caller), "") << "byte for byte: nothing";
    Type(*run, "c", "01: abc");
    EXPECT_EQ(run->CallerBytes.substr(caller), "c");
    EXPECT_EQ(run->SysopBytes.find('\x11', sysop), std::string::npos);
    EXPECT_EQ(run->CallerScreen.Row(run->CallerScreen.Cursor().second), "01: abc");
    Command(*run, "a");
    EXPECT_EQ(run->WaitExit(), 0);
}

TEST_F(EditorE2E, SysopChatInBothColoursEndsOnTheSysopsCtrlA) {
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "before chat", "before chat");
    run->Sysop(
        "\x1b"
        "c");  // ALT-C
    ASSERT_TRUE(run->WaitForCaller("The SysOp puts you in chat mode..."));
    ASSERT_TRUE(run->WaitForSysop("CTRL-A = ABORT"));
    run->Sysop("hi");
    ASSERT_TRUE(run->WaitForCaller("hi"));
    run->Caller("yo\x01");  // the caller's CTRL-A is nothing
    ASSERT_TRUE(run->WaitForCaller("hiyo"));
    auto [hiColumn, hiRow] = std::pair<int, int>{1, 0};
    for (int r = 1; r <= 25; ++r)
        if (run->CallerScreen.Row(r) == "hiyo") hiRow = r;
    ASSERT_GT(hiRow, 0);
    EXPECT_EQ(run->CallerScreen.Foreground(hiColumn, hiRow), 5) << "the sysop in magenta";
    EXPECT_EQ(run->CallerScreen.Foreground(3, hiRow), 6) << "the caller in yellow (brown, bold)";
    EXPECT_TRUE(run->CallerScreen.Bold(3, hiRow));
    EXPECT_TRUE(run->WaitForSysop("hiyo"));
    run->Sysop("\x01");
    ASSERT_TRUE(run->WaitForCaller("01: before chat"));
    ASSERT_TRUE(run->WaitForSysop("ALT-C = CHAT"));
    Type(*run, "!", "before chat!");
    Save(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), MessageFile("Sam Sysop", {"before chat!"}));
}

TEST_F(EditorE2E, AltPThrowsTheCallerOutAtOnce) {
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "unwanted", "unwanted");
    size_t sent = run->CallerBytes.size();
    run->Sysop("\x1bp");
    EXPECT_EQ(run->WaitExit(), 3);
    EXPECT_EQ(run->CallerBytes.size(), sent) << "nothing more goes to the caller";
    EXPECT_FALSE(Dir.Exists("HELLO3.BBS"));
}

TEST_F(EditorE2E, HangingUpInTheEditorSavesNothing) {
    Dir.Write("HELLO3.BBS", "old");
    auto run = Start();
    IntoEditor(*run);
    Type(*run, "half a message", "half a message");
    run->HangUp();
    EXPECT_EQ(run->WaitExit(), 10);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), "old");
    EXPECT_FALSE(Dir.Exists("RECALL.DAT"));
}

TEST_F(EditorE2E, APasteArrivesWhole) {
    std::string paste;
    for (int i = 0; i < 60; ++i) paste += "word" + std::to_string(i) + " ";
    auto run = Start();
    IntoEditor(*run);
    Type(*run, paste + "END", "END");
    Save(*run, "n");
    EXPECT_EQ(run->WaitExit(), 0);
    std::string message = Dir.Read("HELLO3.BBS"), joined;
    for (size_t at = message.find("@0F@"); at != std::string::npos;
         at = message.find("@0F@", at + 1)) {
        size_t end = message.find("\r\n", at);
        joined += message.substr(at + 4, end - at - 4);
    }
    EXPECT_NE(joined.find(paste + "END"), std::string::npos) << message;
}

TEST_F(EditorE2E, AFailedSaveLeavesTheOldFilesWhole) {
    struct Case {
        const char* Name;
        std::vector<std::string> Wrapper;
        bool ProtectMessage;
        int Code;
    } cases[] = {
        {"a write-protected message file", {}, true, 5},
        {"a full disk", {"prlimit", "--fsize=20000"}, false, 101},
    };
    for (const auto& c : cases) {
        TempDir dir;
        Prepare(dir);
        dir.Write("HELLO3.BBS", "old message");
        dir.Write("RECALL.DAT", std::string(25602, 'q'));
        if (c.ProtectMessage) chmod(dir.File("HELLO3.BBS").c_str(), 0444);
        RunOptions options;
        options.Wrapper = c.Wrapper;
        DoorRun run(dir.Path(), options);
        IntoEditor(run);
        Type(run, "new message", "new message");
        Save(run, "n");
        EXPECT_EQ(run.WaitExit(), c.Code) << c.Name;
        EXPECT_EQ(dir.Read("HELLO3.BBS"), "old message") << c.Name;
        if (!c.ProtectMessage) {
            EXPECT_EQ(dir.Read("RECALL.DAT"), std::string(25602, 'q')) << c.Name;
        }
        EXPECT_TRUE(run.SysopScreen.Contains("Runtime error")) << c.Name;
    }
}

TEST_F(EditorE2E, TwoDoorsSavingAtOnceLeaveWholeFiles) {
    TempDir shared, nodeA, nodeB;
    Prepare(nodeA, "Alice Able", shared.File("HELLO3.BBS"));
    Prepare(nodeB, "Bob Baker", shared.File("HELLO3.BBS"));
    DoorRun a(nodeA.Path()), b(nodeB.Path());
    IntoEditor(a);
    IntoEditor(b);
    std::string textA(60, 'A'), textB(60, 'B');
    Type(a, textA, textA);
    Type(b, textB, textB);
    for (DoorRun* run : {&a, &b}) {
        Command(*run, "s");
        ASSERT_TRUE(run->WaitForCaller("Anonymous? (Y/N):"));
    }
    a.Caller("n");
    b.Caller("n");
    EXPECT_EQ(a.WaitExit(), 0);
    EXPECT_EQ(b.WaitExit(), 0);
    std::string message = shared.Read("HELLO3.BBS");
    EXPECT_TRUE(message == MessageFile("Alice Able", {textA}) ||
                message == MessageFile("Bob Baker", {textB}))
        << message;
}

}  // namespace
