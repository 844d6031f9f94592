#include "door/messagefile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "door/recall.h"
#include "platform/dossave.h"
#include "testing/door_fixture.h"

namespace {

const std::string Rule = "@0E@" + std::string(79, '\xCD') + "\r\n";
const std::string Header = "@CLS@\r\n@01@\xC4\xC4 @0B@Vizuruz ad ive Ziru Vurove left by @0D@";
const std::string Closing = Rule +
                            "@09@Vizuruz ad ive Ziru Vurove by Kestrix@03@ \xC4 Tarnwick for "
                            "Linux@0F@\r\n \r\n \r\n@PAUSE@\r\n";

// The message is a value of the test's own; the door's state around it (the
// board, the caller) is the fixture's.
class MessageFileTest : public DoorTest {
protected:
    void SetUp() override {
        DoorTest::SetUp();
        Message = EditorState{};
    }
    // Where TARNWICK.CFG says the message file is.
    void MessageFileAt(const std::string& path) {
        RecordsSettings settings;
        settings.MessageFilePath = path;
        SetRecordsSettings(settings);
    }
    std::string Build(const std::string& author) {
        static char out[MessageFileMaxSize];
        return std::string(out, BuildMessageFile(Message, author, out, sizeof out));
    }
    String255& Msg(int n) { return MessageLine(Message, n); }
    EditorState Message;
};

TEST_F(MessageFileTest, Contents) {
    struct Case {
        const char* Name;
        std::vector<std::string> Lines;
        std::string Author;
        std::string Body;
    } cases[] = {
        {"one line", {"Hello", SaveMark}, "Sam Sysop", "@0F@Hello\r\n"},
        {"anonymous", {"Hi", SaveMark}, "ANONYMOUS", "@0F@Hi\r\n"},
        {"an empty line and trailing spaces",
         {"a  ", "", "@0C@red", SaveMark},
         "Sam Sysop",
         "@0F@a  \r\n@0F@\r\n@0F@@0C@red\r\n"},
        {"a typed mark ends the lines", {"a", SaveMark, "b", SaveMark}, "Sam Sysop", "@0F@a\r\n"},
    };
    for (const auto& c : cases) {
        SetUp();
        for (size_t i = 0; i < c.Lines.size(); ++i) Msg(int(i) + 1) = c.Lines[i];
        EXPECT_EQ(Build(c.Author),
                  Header + c.Author + " @01@\xC4\xC4\r\n" + Rule + c.Body + Closing)
            << c.Name;
    }
}

TEST_F(MessageFileTest, NineLinesForOneAndNinetyNineAtMost) {
    Msg(1) = "x";
    Msg(2) = SaveMark;
    std::string one = Build("Sam");
    EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 9);
    for (int i = 1; i <= 99; ++i) Msg(i) = "l";
    Msg(100) = SaveMark;
    std::string full = Build("Sam");
    EXPECT_EQ(std::count(full.begin(), full.end(), '\n'), 8 + 99);
}

// Only the door's own clear and pause may act on the next caller's screen:
// a caller's @CLS@ and @PAUSE@ are written nowhere; colour codes stay.
TEST_F(MessageFileTest, ACallersMacrosAreNotWritten) {
    Msg(1) = "@0E@look@CLS@ here";
    Msg(2) = "@pause@@PAUSE@wait";
    Msg(3) = SaveMark;
    std::string file = Build("Sam Sysop");
    EXPECT_NE(file.find("\r\n@0F@@0E@look here\r\n@0F@wait\r\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("@CLS@"), 0u);
    EXPECT_EQ(file.find("@CLS@", 1), std::string::npos);
    EXPECT_EQ(file.find("@PAUSE@"), file.size() - 9);
}

TEST_F(MessageFileTest, SavingWithoutTypingLeavesAnEmptyFile) {
    ScratchFolder folder;
    folder.Write("HELLO3.BBS", "an older message");
    MessageFileAt("hello3.bbs");
    Msg(1) = SaveMark;
    SaveMessage(Message);
    EXPECT_EQ(folder.Read("HELLO3.BBS"), "");
    EXPECT_FALSE(folder.Exists("hello3.bbs"));
    EXPECT_TRUE(folder.Exists("RECALL.DAT"));
}

// The quote store and the message file are one pair: when either cannot be
// written, neither changes, and the report names the one that failed.
TEST_F(MessageFileTest, FailedSavesLeaveTheOldFilesWhole) {
    struct Case {
        const char* Name;
        std::string Path;
        bool ProtectMessage, ProtectRecall;
        int Code;
        const char* Named;
    } cases[] = {
        {"missing folder", "nowhere\\HELLO3.BBS", false, false, 3, "nowhere\\HELLO3.BBS"},
        {"drive letter without a folder", "Q:\\HELLO3.BBS", false, false, 3, "Q:\\HELLO3.BBS"},
        {"write-protected message file", "HELLO3.BBS", true, false, 5, "HELLO3.BBS"},
        {"write-protected quote store", "HELLO3.BBS", false, true, 5, "RECALL.DAT"},
    };
    for (const auto& c : cases) {
        SetUp();
        ScratchFolder folder;
        folder.Write("HELLO3.BBS", "old message");
        folder.Write("RECALL.DAT", "old quote");
        if (c.ProtectMessage) chmod((folder.Path() + "/HELLO3.BBS").c_str(), 0444);
        if (c.ProtectRecall) chmod((folder.Path() + "/RECALL.DAT").c_str(), 0444);
        MessageFileAt(c.Path);
        Msg(1) = "new";
        Msg(2) = SaveMark;
        Message.CurrentLine = 2;
        int code = 0;
        try {
            SaveMessage(Message);
        } catch (const HaltException& e) {
            code = e.Code;
        }
        EXPECT_EQ(code, c.Code) << c.Name;
        EXPECT_EQ(folder.Read("HELLO3.BBS"), "old message") << c.Name;
        EXPECT_EQ(folder.Read("RECALL.DAT"), "old quote") << c.Name;
        EXPECT_FALSE(folder.Exists(PendingSaveName)) << c.Name;
        EXPECT_NE(ScreenRowText(1).find("Runtime error 00"), std::string::npos) << c.Name;
        EXPECT_NE(ScreenRowText(1).find(c.Named), std::string::npos)
            << c.Name << ": " << ScreenRowText(1);
    }
}

// A save killed between its two renames (a real kill, in a child process)
// left RECALL.DAT from the new call and the message file from the old one;
// the next run completes the pair before anything reads it.
TEST_F(MessageFileTest, TheNextRunCompletesASaveKilledBetweenItsRenames) {
    ScratchFolder folder;
    folder.Write("HELLO3.BBS", "old message");
    folder.Write("RECALL.DAT", "old quote");
    MessageFileAt("HELLO3.BBS");
    Msg(1) = "the killed call";
    Msg(2) = SaveMark;
    Message.CurrentLine = 2;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetDosPairHook([] { raise(SIGKILL); });
        SaveMessage(Message);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::string recall = folder.Read("RECALL.DAT");
    ASSERT_EQ(recall.size(), size_t(RecallRecordSize)) << "the quote store is the new call's";
    EXPECT_EQ(folder.Read("HELLO3.BBS"), "old message")
        << "and the message file still the old one's";
    EXPECT_TRUE(folder.Exists(PendingSaveName));

    CompletePendingSave(false);
    static char expected[MessageFileMaxSize];
    size_t size = BuildMessageFile(Message, "Sam Sysop", expected, sizeof expected);
    EXPECT_EQ(folder.Read("HELLO3.BBS"), std::string(expected, size));
    EXPECT_EQ(folder.Read("RECALL.DAT"), recall);
    EXPECT_FALSE(folder.Exists(PendingSaveName));
}

}  // namespace
