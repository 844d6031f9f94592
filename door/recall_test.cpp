#include "door/recall.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/messages.h"

namespace {

// The quote store's record from a message of the test's own: no editor, no
// door state.
class RecallTest : public ::testing::Test {
protected:
    void MarkedAt(int k) { Message = MessageMarkedAt(k); }
    String255& Msg(int n) { return MessageLine(Message, n); }
    std::string Quote(const RecallRecord& r, int n) {
        return std::string(r.QuoteLines[n - 1].View());
    }
    std::string QuoteOf(const std::string& text) { return SamSysopQuoteOf(text); }
    EditorState Message;
};

TEST_F(RecallTest, ResumeLineForMarksAcrossTheMessage) {
    struct Case {
        int Mark, Resume;
        int EmptyLine;  // a quote line that must be empty
    } cases[] = {{1, 3, 3}, {4, 6, 6}, {94, 96, 96}, {95, 98, 98}, {96, 98, 98}, {100, 98, 98}};
    for (const auto& c : cases) {
        MarkedAt(c.Mark);
        RecallRecord r;
        BuildRecallRecord(Message, "Sam Sysop", &r);
        EXPECT_EQ(ResumeLineOf(r), c.Resume) << c.Mark;
        EXPECT_EQ(Quote(r, c.EmptyLine), "") << c.Mark;
        EXPECT_EQ(Quote(r, 1), "@09@\xC4\xC4 @05@This quote from a message by @0F@Sam Sysop")
            << c.Mark;
        EXPECT_EQ(Quote(r, 2), "") << c.Mark;
    }
    MarkedAt(95);
    RecallRecord r;
    BuildRecallRecord(Message, "Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 97), "") << "the mark's own empty line";
    MarkedAt(96);
    BuildRecallRecord(Message, "Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 97), "@03@SS@09@>@07@ line 95") << "trimmed";
}

TEST_F(RecallTest, QuoteLines) {
    Msg(1) = "@0E@Hello " + std::string(80, 'x');
    Msg(2) = "short";
    Msg(3) = SaveMark;
    Msg(4) = "after the mark";
    Message.CurrentLine = 3;
    RecallRecord r;
    BuildRecallRecord(Message, "Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 3), QuoteOf(("Hello " + std::string(80, 'x')).substr(0, 70)));
    EXPECT_EQ(Quote(r, 4), QuoteOf("short"));
    EXPECT_EQ(Quote(r, 5), "");
    EXPECT_EQ(ResumeLineOf(r), 5);
    BuildRecallRecord(Message, "ANONYMOUS", &r);
    EXPECT_EQ(Quote(r, 4).substr(0, 15), "@03@A@09@>@07@ ");
}

TEST_F(RecallTest, ATypedMarkAboveTheRealOneBecomesAnEmptyQuote) {
    MarkedAt(10);
    Msg(3) = SaveMark;
    RecallRecord r;
    BuildRecallRecord(Message, "Sam Sysop", &r);
    EXPECT_EQ(Quote(r, 5), "");
    EXPECT_EQ(ResumeLineOf(r), 12);
}

TEST_F(RecallTest, ResumeLineOutsideTheMessageIsClamped) {
    struct Case {
        int16_t Stored, Current;
    } cases[] = {{0, 1}, {-5, 1}, {150, 99}, {32767, 99}, {50, 50}};
    for (const auto& c : cases) {
        Message = EditorState{};
        static RecallRecord r;
        r = RecallRecord{};
        r.ResumeLine[0] = uint8_t(c.Stored & 0xFF);
        r.ResumeLine[1] = uint8_t((c.Stored >> 8) & 0xFF);
        ApplyRecallRecord(r, &Message);
        EXPECT_EQ(Message.CurrentLine, c.Current) << c.Stored;
    }
}

}  // namespace
