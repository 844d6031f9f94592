#include <gtest/gtest.h>

#include "console/console.h"
#include "door/idlewarning.h"
#include "door/recall.h"
#include "platform/keymap.h"
#include "support/colourstr.h"
#include "testing/door_fixture.h"
#include "testing/messages.h"

namespace {

using EditorTest = DoorTest;

TEST_F(EditorTest, WordWrapCarriesTheWordInProgress) {
    std::string letters(70, 'a');
    EXPECT_EQ(Edit({Caller(letters + " wo")}), -1);
    EXPECT_EQ(Text(1), letters + " ");
    EXPECT_EQ(Text(2), "wo");
    EXPECT_EQ(Editor().CurrentLine, 2);
    EXPECT_EQ(std::string(Editor().WordBuffer.View()), "o");
    EXPECT_EQ(CursorColumn(), 7);
    // Two "\b \b" took w and o off the first row before they went to the next.
    EXPECT_NE(FakeSerial().Sent.find("wo\b \b\b \b\r\n"), std::string::npos);
}

TEST_F(EditorTest, WrapCases) {
    struct Case {
        const char* Name;
        std::string Keys;
        std::string Line1, Line2;
    } cases[] = {
        {"a 73-letter word moves whole", std::string(73, 'b'), "", std::string(73, 'b')},
        {"a space after a space in column 77 opens the next line", std::string(71, 'c') + "  x",
         std::string(71, 'c') + " ", " x"},
        {"colour codes count nothing on screen", "@0E@" + std::string(70, 'd') + " ef",
         "@0E@" + std::string(70, 'd') + " ", "ef"},
    };
    for (const auto& c : cases) {
        SetUp();
        Edit({Caller(c.Keys)});
        EXPECT_EQ(Text(1), c.Line1) << c.Name;
        EXPECT_EQ(Text(2), c.Line2) << c.Name;
    }
}

// At the right margin nothing typed is lost and no line grows past it. Each
// case types its text, then ESC, Save and not anonymous.
TEST_F(EditorTest, TheMarginKeepsEveryLetter) {
    std::string a60(60, 'a'), b11(11, 'b'), b73(73, 'b'), c72(72, 'c');
    struct Case {
        const char* Name;
        std::string Keys;
        std::vector<std::string> Lines;  // then the save mark
    } cases[] = {
        {"a 73-letter word", b73, {"", b73}},
        {"72 letters and a colour code, then a letter", c72 + "@0E@b", {"", c72 + "@0E@b"}},
        {"an @ in the last column wraps like a letter",
         a60 + " " + b11 + "@home is where",
         {a60 + " ", b11 + "@home is where"}},
        {"Backspace at the margin wraps nothing, the next letter does",
         b73 + "\bx",
         {"", std::string(72, 'b'), "x"}},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Edit({Caller(c.Keys), Caller("\x1b"), Caller("s"), Caller("n")}), 0) << c.Name;
        size_t n = c.Lines.size();
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(Text(int(i + 1)), c.Lines[i]) << c.Name << ", line " << i + 1;
        EXPECT_EQ(Text(int(n + 1)), SaveMark) << c.Name;
    }
}

TEST_F(EditorTest, NoLineHoldsMoreThan73VisibleCharacters) {
    const char* words[] = {"@", "@x", "@0", "@0E", "@@", "word", "@0E@", "x@"};
    std::string keys;
    for (int i = 0; i < 400; ++i) keys += std::string(words[i * 7 % 8]) + (i % 5 ? "" : " ");
    Edit({Caller(keys)});
    for (int n = 1; n <= Editor().CurrentLine; ++n)
        EXPECT_LE(VisibleLength(MessageLine(n).View()), 73) << n << ": " << Text(n);
    std::string joined;
    for (int n = 1; n <= Editor().CurrentLine; ++n) joined += Text(n);
    EXPECT_EQ(joined, keys) << "every key kept, in order";
}

// The keys of a caller's terminal that send sequences (arrows, function keys,
// Home, End, Delete) are no part of a message and open no command: the ESC
// and the rest go together. An ESC with nothing right behind it is the
// command prompt.
TEST_F(EditorTest, KeySequencesAreDroppedWhole) {
    const char* sequences[] = {"\x1b[A",  "\x1b[D",   "\x1bOP", "\x1b[1;5C",
                               "\x1b[3~", "\x1b[15~", "\x1bOH"};
    for (const char* seq : sequences) {
        SetUp();
        EXPECT_EQ(Edit({Caller(std::string("first") + seq + "second line")}), -1) << seq + 1;
        EXPECT_EQ(Text(1), "firstsecond line") << seq + 1;
        EXPECT_EQ(FakeSerial().Sent.find("Command?"), std::string::npos) << seq + 1;
    }
    // At the command prompt an arrow's letter (A for Abort, C for Continue)
    // is no command.
    SetUp();
    EXPECT_EQ(
        Edit({Caller("kept"), Caller("\x1b"), Caller("\x1b[A\x1b[C"), Caller("s"), Caller("n")}),
        0);
    EXPECT_EQ(Text(1), "kept");
    EXPECT_EQ(Text(2), SaveMark);
    // There an ESC with a letter right behind it gives way to the letter.
    SetUp();
    EXPECT_EQ(Edit({Caller("kept"), Caller("\x1b"), Caller("\x1bs"), Caller("n")}), 0);
    EXPECT_EQ(Text(2), SaveMark);
}

TEST_F(EditorTest, Backspace) {
    struct Case {
        const char* Name;
        std::string Keys;
        std::string Line;
        std::string SentAfter;  // what went out after the typed text
    } cases[] = {
        {"over a colour code, silently", "abc@0E@\b", "abc", "abc\x1b[0;1;33m"},
        {"then over a letter", "abc@0E@\b\b", "ab", "abc\x1b[0;1;33m\b \b"},
        {"on an empty line nothing", "\b", "", ""},
        {"over a plain letter", "ab\b", "a", "ab\b \b"},
        {"DEL over a plain letter", "ab\x7f", "a", "ab\b \b"},
        {"DEL over a colour code", "abc@0E@\x7f", "abc", "abc\x1b[0;1;33m"},
    };
    for (const auto& c : cases) {
        SetUp();
        Edit({Caller(c.Keys)});
        EXPECT_EQ(Text(1), c.Line) << c.Name;
        std::string sent = FakeSerial().Sent;
        std::string tail = sent.substr(sent.rfind(": ") + 2 + std::string("\x1b[0;1m").size());
        EXPECT_EQ(tail, c.SentAfter) << c.Name;
    }
}

// Control characters that are no editor key would act on the next caller's
// terminal when the BBS shows the message; code page 437 letters are text.
TEST_F(EditorTest, ControlCharactersAreNeitherEchoedNorStored) {
    struct Case {
        const char* Name;
        ScriptEvent Keys;
    } cases[] = {
        {"from the caller", Caller("a\x0c\x0e\x05\x1a\x01\x09\x0b\x1f\x82"
                                   "b")},
        {"from the local keyboard", Local("a\x0c\x0e\x05\x1a\x01\x09\x0b\x1f\x82"
                                          "b")},
    };
    for (const auto& c : cases) {
        SetUp();
        Edit({c.Keys});
        EXPECT_EQ(Text(1),
                  "a\x82"
                  "b")
            << c.Name;
        std::string sent = FakeSerial().Sent;
        std::string tail = sent.substr(sent.rfind(": ") + 2 + std::string("\x1b[0;1m").size());
        EXPECT_EQ(tail,
                  "a\x82"
                  "b")
            << c.Name << ": nothing else was echoed";
    }
}

// The idle warning in the editor: a row of its own, then the line typed so
// far again, so that typing goes on where it was and wraps where it should.
TEST_F(EditorTest, TheIdleWarningShowsTheLineAgain) {
    std::string start(60, 'a'), rest = " world wraps";
    Edit({Caller(start + " hello" + rest)});
    std::string line1 = Text(1), line2 = Text(2);
    ASSERT_EQ(line2, "world wraps");

    SetUp();
    Kit().IdleMinutes = 2;
    SetIdleWarning(ShowIdleWarning);
    EXPECT_EQ(Edit({Caller(start + " hello"), Quiet(), Caller(rest)}), -1);
    EXPECT_EQ(Text(1), line1) << "the wrap is where it was without the warning";
    EXPECT_EQ(Text(2), line2);
    std::string sent = FakeSerial().Sent;
    size_t warning = sent.find("Are you still there?");
    ASSERT_NE(warning, std::string::npos);
    EXPECT_NE(sent.find("the call ends in a minute.\a\r\n", warning), std::string::npos);
    EXPECT_NE(sent.find(": \x1b[0;1m" + start + " hello world", warning), std::string::npos)
        << sent.substr(warning);
}

TEST_F(EditorTest, EnterAndLineFeedOpenOneLineEach) {
    Edit({Caller("one\r\ntwo\nthree\r")});
    EXPECT_EQ(Text(1), "one");
    EXPECT_EQ(Text(2), "two");
    EXPECT_EQ(Text(3), "three");
    EXPECT_EQ(Editor().CurrentLine, 4);
}

TEST_F(EditorTest, APasteArrivesWhole) {
    std::string paste;
    for (int i = 0; i < 40; ++i) paste += "word" + std::to_string(i) + " ";
    Edit({Caller(paste)});
    std::string joined;
    for (int i = 1; i <= Editor().CurrentLine; ++i) joined += Text(i);
    EXPECT_EQ(joined, paste);
    EXPECT_GE(Editor().CurrentLine, 3);
    for (int i = 1; i < Editor().CurrentLine; ++i) EXPECT_LE(Text(i).size(), 73u) << i;
}

TEST_F(EditorTest, Line100BringsTheCommandPromptAndSaveKeeps99Lines) {
    std::string keys;
    for (int i = 1; i <= 99; ++i) keys += "l" + std::to_string(i) + "\r";
    // At line 100 the prompt comes by itself; Continue brings it back at once.
    EXPECT_EQ(Edit({Caller(keys), Caller("c"), Caller("s"), Caller("n")}), 0);
    EXPECT_EQ(Editor().CurrentLine, 100);
    EXPECT_EQ(Text(99), "l99");
    EXPECT_EQ(Text(100), SaveMark);
    size_t first = FakeSerial().Sent.find("Command?"),
           second = FakeSerial().Sent.find("Command?", first + 1);
    EXPECT_NE(second, std::string::npos) << "the prompt came back after Continue";
}

TEST_F(EditorTest, BellRingsTwiceForTheCallerAndPlaysSixTones) {
    Edit({Caller("\a")});
    EXPECT_EQ(std::count(FakeSerial().Sent.begin(), FakeSerial().Sent.end(), '\a'), 2);
    EXPECT_EQ(SleptMs(), 700);
    EXPECT_EQ(Text(1), "");
}

TEST_F(EditorTest, LocalHotKeys) {
    EXPECT_EQ(Edit({Caller("hi"), LocalScan(ScanAltP)}), 3);
    SetUp();
    // Arrows and function keys are ignored; nothing enters the line.
    Edit({Caller("a"), LocalScan(72), LocalScan(59), Caller("b")});
    EXPECT_EQ(Text(1), "ab");
}

TEST_F(EditorTest, TheMinuteShowsRightAfterTheNextKey) {
    Door().TimeLeftText = "60";
    BuildStatusText();
    SetClockTime(12, 0, 59);
    Edit({Caller("a"), MinutePasses(), Caller("b")});
    EXPECT_EQ(Kit().MinutesLeft, 59);
    EXPECT_NE(ScreenRowText(25).find("TL = 59"), std::string::npos);
}

TEST_F(EditorTest, CarrierDroppedInTheEditorEndsWithTen) {
    EXPECT_EQ(Edit({Caller("abc"), HangUp()}), 10);
}

// Typing arrives in one go; each prompt of the commands throws away what waits
// before it, so every answer comes after the prompt is up.
std::vector<ScriptEvent> Keys(const std::string& typed, const std::vector<std::string>& answers) {
    std::vector<ScriptEvent> events = {Caller(typed)};
    for (const auto& a : answers) events.push_back(Caller(a));
    return events;
}

TEST_F(EditorTest, EndMarkPlacement) {
    struct Case {
        const char* Name;
        std::vector<ScriptEvent> Events;
        int MarkLine;
        const char* Mark;
    } cases[] = {
        {"save at once", Keys("\x1b", {"s", "n"}), 1, SaveMark},
        {"text on line 3 without Enter", Keys("a\rb\rc\x1b", {"s", "n"}), 4, SaveMark},
        {"after Enter on line 3", Keys("a\rb\rc\r\x1b", {"s", "n"}), 4, SaveMark},
        {"abort", Keys("a\rb\x1b", {"a"}), 3, AbortMark},
    };
    for (auto& c : cases) {
        SetUp();
        EXPECT_EQ(Edit(c.Events), 0) << c.Name;
        EXPECT_EQ(Editor().LastLine, c.MarkLine) << c.Name;
        EXPECT_EQ(Text(c.MarkLine), c.Mark) << c.Name;
    }
}

TEST_F(EditorTest, RedoStartsAgainEmpty) {
    EXPECT_EQ(
        Edit({Caller("one\rtwo\r\x1b"), Caller("r"), Caller("new\x1b"), Caller("s"), Caller("y")}),
        0);
    EXPECT_EQ(Text(1), "new");
    EXPECT_EQ(Text(2), SaveMark);
    EXPECT_EQ(DropInfo().UserName, "ANONYMOUS");
}

TEST_F(EditorTest, EditReplacesALineAndRefusesOneThatDoesNotExist) {
    EXPECT_EQ(Edit({Caller("one   \rtwo\r\x1b"), Caller("e"), Caller("1\r"), Caller("ONE\r"),
                    Caller("\x1b"), Caller("e"), Caller("7\r"), Caller("k"), Caller("\x1b"),
                    Caller("e"), Caller("x\r"), Caller("k")}),
              -1);
    EXPECT_EQ(Text(1), "oneONE")
        << "the line input starts from the line without its trailing spaces";
    EXPECT_EQ(Text(2), "two");
    EXPECT_NE(FakeSerial().Sent.find("That line doesn'exist!"), std::string::npos);
    EXPECT_EQ(Editor().CurrentLine, 3);
}

// CTRL-Q in the editor: the quote store of an earlier message, written into
// the folder from a message of the test's own, brought into the editor.
class QuoteTest : public DoorTest {
protected:
    // An earlier message whose SaveMark stood on line k.
    void MarkedAt(int k) { Earlier = MessageMarkedAt(k); }
    // RECALL.DAT in the folder, for that message.
    void StoreRecall(const ScratchFolder& folder) {
        static RecallRecord record;
        BuildRecallRecord(Earlier, "Sam Sysop", &record);
        folder.Write("RECALL.DAT",
                     std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }
    std::string QuoteOf(const std::string& text) { return SamSysopQuoteOf(text); }
    EditorState Earlier;
};

TEST_F(QuoteTest, CtrlQBringsTheQuoteIn) {
    ScratchFolder folder;
    MarkedAt(4);
    StoreRecall(folder);
    EXPECT_EQ(folder.Read("RECALL.DAT").size(), size_t(RecallRecordSize));
    EditorReset();
    EXPECT_EQ(Edit({Caller("typed\r\x11")}), -1);
    EXPECT_EQ(Editor().CurrentLine, 6);
    EXPECT_EQ(Text(3), QuoteOf("line 1"));
    EXPECT_EQ(Text(6), "");
    EXPECT_EQ(Editor().LastLine, 6);
    // Twice in a row loads the same again.
    EditorReset();
    EXPECT_EQ(Edit({Caller("\x11\x11")}), -1);
    EXPECT_EQ(Editor().CurrentLine, 6);
}

// A quote that resumes on line 4 while the caller had reached line 9: the
// lines between stay in the message as empty lines, and the mark goes below
// the last line reached, or below that when the line typed on holds text.
TEST_F(QuoteTest, TheMarkAfterAResumedQuote) {
    ScratchFolder folder;
    MarkedAt(2);
    StoreRecall(folder);
    struct Case {
        const char* Name;
        std::string Typed;
        int Mark;
    } cases[] = {{"text typed on the resumed line", "reply", 10}, {"nothing typed there", "", 9}};
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Edit({Caller("1\r2\r3\r4\r5\r6\r7\r8\r\x11"), Caller(c.Typed + "\x1b"),
                        Caller("s"), Caller("n")}),
                  0)
            << c.Name;
        EXPECT_EQ(Text(4), c.Typed) << c.Name;
        for (int i = 5; i < c.Mark; ++i) EXPECT_EQ(Text(i), "") << c.Name << ", line " << i;
        EXPECT_EQ(Text(c.Mark), SaveMark) << c.Name;
        RecallRecord r;
        BuildRecallRecord(Editor(), "Sam Sysop", &r);
        EXPECT_EQ(ResumeLineOf(r), c.Mark + 2) << c.Name;
    }
}

TEST_F(QuoteTest, AStoreThatCannotBeReadIsNoQuote) {
    ScratchFolder folder;
    struct Case {
        const char* Name;
        std::string Bytes;
    } cases[] = {{"missing", ""}, {"short", std::string(100, 'x')}};
    for (const auto& c : cases) {
        SetUp();
        if (!c.Bytes.empty()) folder.Write("recall.dat", c.Bytes);
        EXPECT_EQ(Edit({Caller("abc\x11"
                               "d")}),
                  -1)
            << c.Name;
        EXPECT_EQ(Text(1), "abcd") << c.Name;
    }
}

}  // namespace
