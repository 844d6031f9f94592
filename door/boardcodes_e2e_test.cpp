// What a caller types, published for a board to show, holds no code that
// any board would read: each board's grammar (testing/boardcodes.h) finds
// nothing in the forms a real call publishes or --render writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/boardcodes.h"
#include "testing/door_home.h"
#include "testing/e2e.h"

namespace {

class BoardCodesE2E : public DoorHome {};

void ExpectNoCodeIn(const std::string& form, const std::string& what) {
    std::vector<std::string> codes = BoardCodesIn(form);
    EXPECT_TRUE(codes.empty()) << what << ": " << codes.size() << " codes, the first "
                               << codes.front();
    for (const std::string& line : TextLines(form))
        EXPECT_TRUE(line.empty() || line == "\r" || line[0] == '\x1b')
            << what << ": a line opens with " << ::testing::PrintToString(line);
}

TEST_F(BoardCodesE2E, ACallersCodesStayLiteralInTheAnsiAndUtf8Forms) {
    const std::string text = "%UN %IP ~#TF/etc/passwd| ~#MCG| $C20x ^X01 `0F |04 @USER@";
    ASSERT_FALSE(BoardCodesIn(text).empty());
    auto run = Call("Jane Caller", {"--publish", "ansi:" + Home.File("msg.ans"), "--publish",
                                    "utf8:" + Home.File("msg.utf8ans")});
    CallerIntoEditor(*run);
    CallerTypes(*run, text,
                "|04 @USER");  // the last "@" waits to see whether a colour code follows
    CallerSaves(*run, "n");
    ASSERT_EQ(run->WaitExit(), 0) << run->Stderr;
    std::string ansi = Home.Read("msg.ans"), utf8 = Home.Read("msg.utf8ans");
    ExpectNoCodeIn(ansi, "ansi");
    ExpectNoCodeIn(utf8, "utf8");
    VtScreen cp437, unicode;
    cp437.FeedCp437(ansi);
    unicode.Feed(utf8);
    EXPECT_TRUE(cp437.Contains(text)) << cp437.Text();
    EXPECT_TRUE(unicode.Contains(text)) << unicode.Text();
}

// A message file edited by hand need not open its lines with a colour code:
// IcyBoard reads "!", "$" and "%" at a line's start as commands.
TEST_F(BoardCodesE2E, AHandEditedLineIsPublishedAfterAColour) {
    Home.Write(Message, "!the first line\r\n%UN the second\r\n$C20 and @0E@@USER@\r\n");
    for (const char* encoding : {"cp437", "utf8"}) {
        RunOutput rendered = Command({"--render", Home.File(Message), "--encoding", encoding});
        EXPECT_EQ(rendered.Exit, 0) << rendered.Err;
        ExpectNoCodeIn(rendered.Out, encoding);
        VtScreen screen;
        screen.FeedCp437(rendered.Out);
        EXPECT_EQ(screen.Row(1), "!the first line") << encoding;
    }
}

}  // namespace
