#include "door/recall.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "testing/door_fixture.h"

namespace {

class RecallTest : public DoorTest {
protected:
    // A message whose SaveMark stands on line k, each line "line i".
    void Message(int k) {
        for (int i = 1; i <= 100; ++i) Line(i) = "line " + std::to_string(i) + "   ";
        Line(k) = SaveMark;
        Editor().CurrentLine = int16_t(k);
    }
    // RECALL.DAT in the folder, for the message in the editor.
    void StoreRecall(const ScratchFolder& folder) {
        static RecallRecord record;
        BuildRecallRecord("Sam Sysop", &record);
        folder.Write("RECALL.DAT", std::string(reinterpret_cast<const char*>(&record), sizeof record));
    }
    std::string Quote(const RecallRecord& r, int n) { return std::string(r.QuoteLines[n - 1].View()); }
    std::string QuoteOf(const std::string& text) {
        std::string padded = text;
        padded.resize(70, ' ');
        return "@03@SS@09@>@07@ " + padded;
    }
};

TEST_F(RecallTest, ResumeLineForMarksAcrossTheMessage) {
    struct Case {
        int Mark, Resume;
        int EmptyLine;  // a quote line that must be empty
    } cases[] = {{1, 3, 3}, {4, 6, 6}, {94, 96, 96}, {95, 98, 98}, {96, 98, 98}, {100, 98, 98}};
    for (const auto& c : cases) {
        Message(c.Mark);
        RecallRecord r;
        BuildRecallRecord("Sam Sysop", &r);
        EXPECT_EQ(ResumeLineOf(r), c.Resume) << c.Mark;
        EXPECT_EQ(Quote(r, c.EmptyLine), "") << c.Mark;
        EXPECT_EQ(Quote(r, 1), "@09@\xC4\xC4 @05@This quote from a message by @0F@Sam Sysop") << c.Mark;
        EXPECT_EQ(Quote(r, 2), "") << c.Mark;
    }
    Message(95);
    RecallRecord r;
    BuildRecallRecord("Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 97), "") << "the mark's own empty line";
    Message(96);
    BuildRecallRecord("Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 97), "@03@SS@09@>@07@ line 95") << "trimmed";
}

TEST_F(RecallTest, QuoteLines) {
    Line(1) = "@0E@Hello " + std::string(80, 'x');
    Line(2) = "short";
    Line(3) = SaveMark;
    Line(4) = "after the mark";
    Editor().CurrentLine = 3;
    RecallRecord r;
    BuildRecallRecord("Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 3), QuoteOf(("Hello " + std::string(80, 'x')).substr(0, 70)));
    EXPECT_EQ(Quote(r, 4), QuoteOf("short"));
    EXPECT_EQ(Quote(r, 5), "");
    EXPECT_EQ(ResumeLineOf(r), 5);
    BuildRecallRecord("ANONYMOUS", &r);
    EXPECT_EQ(Quote(r, 4).substr(0, 15), "@03@A@09@>@07@ ");
}

TEST_F(RecallTest, ATypedMarkAboveTheRealOneBecomesAnEmptyQuote) {
    Message(10);
    Line(3) = SaveMark;
    RecallRecord r;
    BuildRecallRecord("Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 5), "");
    EXPECT_EQ(ResumeLineOf(r), 12);
}

TEST_F(RecallTest, CtrlQBringsTheQuoteIn) {
    ScratchFolder folder;
    Message(4);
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
TEST_F(RecallTest, TheMarkAfterAResumedQuote) {
    ScratchFolder folder;
    Message(2);
    StoreRecall(folder);
    struct Case {
        const char* Name;
        std::string Typed;
        int Mark;
    } cases[] = {{"text typed on the resumed line", "reply", 10}, {"nothing typed there", "", 9}};
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(Edit({Caller("1\r2\r3\r4\r5\r6\r7\r8\r\x11"), Caller(c.Typed + "\x1b"), Caller("s"), Caller("n")}), 0)
            << c.Name;
        EXPECT_EQ(Text(4), c.Typed) << c.Name;
        for (int i = 5; i < c.Mark; ++i) EXPECT_EQ(Text(i), "") << c.Name << ", line " << i;
        EXPECT_EQ(Text(c.Mark), SaveMark) << c.Name;
        RecallRecord r;
        BuildRecallRecord("Sam Sysop", &r);
        EXPECT_EQ(ResumeLineOf(r), c.Mark + 2) << c.Name;
    }
}

TEST_F(RecallTest, AStoreThatCannotBeReadIsNoQuote) {
    ScratchFolder folder;
    struct Case {
        const char* Name;
        std::string Bytes;
    } cases[] = {{"missing", ""}, {"short", std::string(100, 'x')}};
    for (const auto& c : cases) {
        SetUp();
        if (!c.Bytes.empty()) folder.Write("recall.dat", c.Bytes);
        EXPECT_EQ(Edit({Caller("abc\x11" "d")}), -1) << c.Name;
        EXPECT_EQ(Text(1), "abcd") << c.Name;
    }
}

TEST_F(RecallTest, ResumeLineOutsideTheMessageIsClamped) {
    struct Case {
        int16_t Stored, Current;
    } cases[] = {{0, 1}, {-5, 1}, {150, 99}, {32767, 99}, {50, 50}};
    for (const auto& c : cases) {
        SetUp();
        static RecallRecord r;
        r = RecallRecord{};
        r.ResumeLine[0] = uint8_t(c.Stored & 0xFF);
        r.ResumeLine[1] = uint8_t((c.Stored >> 8) & 0xFF);
        ApplyRecallRecord(r);
        EXPECT_EQ(Editor().CurrentLine, c.Current) << c.Stored;
    }
}

}  // namespace
