#include <gtest/gtest.h>

#include "door/opening.h"
#include "testing/door_fixture.h"

namespace {

using OpeningTest = DoorTest;

// Everything the caller receives from the first byte of the logon screen to
// the answer of the question, byte for byte, for a caller with ANSI colour
// and one without. The logon screen clears, then shows a line.
TEST_F(OpeningTest, TheWholeOpeningByteForByte) {
    const std::string rule(57, '\xCD');
    const std::string yellow = "\x1b[0;1;33m", magenta = "\x1b[0;35m", blue = "\x1b[0;1;34m";
    struct Case {
        const char* Graphics;
        bool Colours;
    } cases[] = {{"GR", true}, {"NG", false}};
    for (const auto& c : cases) {
        SetUp();
        ScratchFolder folder;
        folder.Write("MLOGON.ASC", "%CLSHello\r\n");
        Kit().GraphicsMode = c.Graphics;
        auto colour = [&](const std::string& sequence) {
            return c.Colours ? sequence : std::string();
        };
        Script({Caller("k"), Caller("n")});
        ShowOpeningScreens();
        EXPECT_FALSE(AskToLeaveMessage());
        std::string expected = "\x0cHello\r\n" + colour(yellow) + "\n\n\n\n\n\n\rPaused" +
                               colour(magenta) + " \xC4 " + colour(blue) + "Press a key " + "k" +
                               "\x0c\r\r" + colour(yellow) + rule + "\r\n" + colour(blue) +
                               "Tarnwick v1.08 \xE0lpha \xC4 a message for the next caller\r\n" +
                               colour(yellow) + rule + "\r\n\n\n\r\n" + colour(magenta) +
                               "Do you want to leave a message to the next caller? : N";
        EXPECT_EQ(FakeSerial().Sent, expected) << c.Graphics;
    }
}

}  // namespace
