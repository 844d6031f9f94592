// Today's callers on the real door: a terminal that speaks UTF-8, the DEL
// key, control characters typed into a message, and a caller who walks away.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";

// The message lines of a saved message file, without its frame.
std::string Body(const std::string& file) {
    size_t first = file.find("\r\n@0F@");
    if (first == std::string::npos) return "";
    size_t end = file.find("\r\n@0E@\xCD", first + 2);
    std::string body = file.substr(first + 2, end - first - 2);
    std::string out;
    for (size_t at = 0; at < body.size();) {
        size_t next = body.find("\r\n", at);
        if (next == std::string::npos) next = body.size();
        std::string line = body.substr(at, next - at);
        if (line.rfind("@0F@", 0) == 0) line = line.substr(4);
        out += line + "|";
        at = next + 2;
    }
    return out;
}

class CallersE2E : public ::testing::Test {
protected:
    void SetUp() override {
        Dir.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Sam Sysop", 60));
        Dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
        Dir.Write("MLOGON.ASC", "%CLSHello\r\n");
    }
    static void IntoEditor(DoorRun& run) {
        ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text();
        run.Caller("k");
        ASSERT_TRUE(run.WaitForCaller(Question)) << run.CallerScreen.Text();
        run.Caller("y");
        ASSERT_TRUE(run.WaitForCaller("01:")) << run.CallerScreen.Text();
    }
    static void Type(DoorRun& run, const std::string& text, const std::string& until) {
        run.Caller(text);
        ASSERT_TRUE(run.WaitForCaller(until)) << run.CallerScreen.Text();
    }
    static void Save(DoorRun& run) {
        run.Caller("\x1b");
        ASSERT_TRUE(run.WaitForCaller("Command?")) << run.CallerScreen.Text();
        run.WaitFor([] { return false; }, 50);
        run.Caller("s");
        ASSERT_TRUE(run.WaitForCaller("Anonymous? (Y/N):"));
        run.Caller("n");
        ASSERT_TRUE(run.WaitForCaller("Now returning to Test BBS..."));
        EXPECT_EQ(run.WaitExit(), 0);
    }
    TempDir Dir;
};

TEST_F(CallersE2E, AUtf8TerminalSeesTheGlyphsAndTypesLetters) {
    Dir.Write("MLOGON.ASC",
              "%CLS\xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB\r\n\xBA caf\x82 \x81"
              "ber \xAB \xBA\r\n"
              "\x1b[1;33m\x01 \x7F\x1b[0m\r\n");
    RunOptions options;
    options.Args = {"--encoding", "utf8"};
    options.CallerSpeaksUtf8 = true;
    DoorRun run(Dir.Path(), options);
    ASSERT_TRUE(run.WaitForCaller("Press a key")) << run.CallerScreen.Text();
    EXPECT_EQ(run.CallerScreen.Row(1), Utf8("\xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB"));
    EXPECT_EQ(run.CallerScreen.Row(2), Utf8("\xBA caf\x82 \x81"
                                            "ber \xAB \xBA"));
    EXPECT_EQ(run.CallerScreen.Row(3), "\u263A \u2302") << "the glyphs of control codes";
    EXPECT_EQ(run.CallerScreen.Foreground(1, 3), 6) << "colour sequences stay sequences";
    EXPECT_TRUE(run.CallerScreen.Bold(1, 3));
    EXPECT_EQ(run.CallerBytes.find("\x0c"), std::string::npos)
        << "a UTF-8 terminal gets the ANSI clear";
    // The sysop's screen is as on any call.
    EXPECT_TRUE(
        run.WaitForSysop(Utf8("\xBA caf\x82 \x81"
                              "ber \xAB \xBA")));

    run.Caller("k");
    ASSERT_TRUE(run.WaitForCaller(Question));
    run.Caller("y");
    ASSERT_TRUE(run.WaitForCaller("01:"));
    // e-acute, u-umlaut and one half; the second split across two writes
    // (its second half well within the wait for it); a euro sign, which code
    // page 437 lacks, is dropped.
    Type(run, "\xC3\xA9\xC3", Utf8("\x82"));
    run.WaitFor([] { return false; }, 10);
    Type(run, "\xBC\xC2\xBD\xE2\x82\xAC!", Utf8("\x82\x81\xAB!"));
    // A code page 437 caller on this UTF-8 line keeps the letters: bytes
    // that form no UTF-8 are taken as they came, a lone lead byte once the
    // wait for its continuation is over.
    Type(run, " caf\x82 \xC9", Utf8("\x82\x81\xAB! caf\x82 \xC9"));
    Save(run);
    EXPECT_EQ(Body(Dir.Read("HELLO3.BBS")), "\x82\x81\xAB! caf\x82 \xC9|");
    EXPECT_NE(Dir.Read("RECALL.DAT").find("\x82\x81\xAB! caf\x82 \xC9"), std::string::npos);
}

TEST_F(CallersE2E, AHangUpInTheMiddleOfAUtf8CharacterSavesNothing) {
    Dir.Write("HELLO3.BBS", "old");
    RunOptions options;
    options.Args = {"--encoding=utf8"};
    options.CallerSpeaksUtf8 = true;
    DoorRun run(Dir.Path(), options);
    IntoEditor(run);
    Type(run, "ab", "ab");
    run.Caller("\xE2\x95");
    run.WaitFor([] { return false; }, 60);
    run.HangUp();
    EXPECT_EQ(run.WaitExit(), 10);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), "old");
}

// DEL edits as Backspace does, in the editor and the Edit command's line
// input, on each kind of line.
TEST_F(CallersE2E, DelIsBackspaceOnEveryLine) {
    enum Kind { Device, Stdio, Telnet };
    for (Kind kind : {Device, Stdio, Telnet}) {
        SetUp();
        RunOptions options;
        int sv[2] = {-1, -1};
        if (kind == Stdio) options.CallerOnStdio = true;
        if (kind == Telnet) {
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
            options.InheritFd = sv[0];
            options.CallerFd = sv[1];
            options.Env = {"TARNWICK_COM1=telnet:3"};
        }
        DoorRun run(Dir.Path(), options);
        IntoEditor(run);
        Type(run,
             "abX\x7f"
             "c\r",
             "02:");
        Type(run, "two\r", "03:");
        // Edit line 2, its number typed with a DEL in it.
        run.Caller("\x1b");
        ASSERT_TRUE(run.WaitForCaller("Command?"));
        run.WaitFor([] { return false; }, 50);
        run.Caller("e");
        ASSERT_TRUE(run.WaitForCaller("line #:"));
        run.Caller(
            "3\x7f"
            "2\r");
        // The edit field shows the line's text after the prompt (the editor's
        // own row "02: two" stood there before).
        ASSERT_TRUE(run.WaitFor([&] {
            size_t asked = run.CallerBytes.rfind("line #:");
            return asked != std::string::npos &&
                   run.CallerBytes.find("two", asked) != std::string::npos;
        })) << run.CallerScreen.Text();
        Type(run, "\x7f\x7fwin\r", "02: twin");
        Save(run);
        EXPECT_EQ(Body(Dir.Read("HELLO3.BBS")), "abc|twin|") << kind;
    }
}

TEST_F(CallersE2E, ControlCharactersNeverReachTheMessage) {
    DoorRun run(Dir.Path());
    IntoEditor(run);
    // CTRL-L, CTRL-N, CTRL-E, CTRL-Z, then e-acute as a code page 437 byte.
    Type(run,
         "a\x0c\x0e\x05\x1a"
         "b\x82"
         "c",
         Utf8("ab\x82"
              "c"));
    Save(run);
    std::string message = Dir.Read("HELLO3.BBS"), recall = Dir.Read("RECALL.DAT");
    EXPECT_EQ(Body(message),
              "ab\x82"
              "c|");
    for (char c : {'\x0c', '\x0e', '\x05', '\x1a'}) {
        EXPECT_EQ(message.find(c), std::string::npos) << int(c);
        EXPECT_EQ(recall.find(c), std::string::npos) << int(c);
    }
}

// A caller who walks away: a warning at the half of one minute, then the end.
// The clock runs ten times as fast under libfaketime.
TEST_F(CallersE2E, AnIdleCallerIsWarnedThenTheCallEnds) {
    const char* faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
    if (access(faketime, R_OK) != 0) GTEST_SKIP() << "libfaketime is not installed";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "libfaketime cannot be preloaded under AddressSanitizer; the plain build runs this";
#endif
    Dir.Write("HELLO3.BBS", "old");
    RunOptions options;
    options.Args = {"--idle", "1"};
    options.Env = {std::string("LD_PRELOAD=") + faketime, "FAKETIME=+0 x10"};
    DoorRun run(Dir.Path(), options);
    IntoEditor(run);
    Type(run, "half", "half");
    ASSERT_TRUE(run.WaitForCaller("Are you still there?", 10000)) << run.CallerScreen.Text();
    EXPECT_NE(run.CallerBytes.find("ends in 30 seconds.\a"), std::string::npos);
    // A key puts it off: the line typed so far is shown again below.
    Type(run, " way", "half way");
    EXPECT_TRUE(run.Running());
    EXPECT_EQ(run.WaitExit(15000), 10);
    EXPECT_EQ(Dir.Read("HELLO3.BBS"), "old") << "nothing saved";
    size_t warnings = 0;
    for (size_t at = 0;
         (at = run.CallerBytes.find("Are you still there?", at)) != std::string::npos; ++at)
        ++warnings;
    EXPECT_EQ(warnings, 2u) << "warned again after the key";
    EXPECT_NE(run.SysopBytes.find("The caller was idle for 1 minute"), std::string::npos)
        << "the sysop is told why";
}

}  // namespace
