#include "setup/dialogue.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace {

TEST(SetupDialogue, WholeNumbers) {
    struct Case {
        const char* Word;
        bool Ok;
        long Value;
    } cases[] = {
        {"2400", true, 2400},  {"+38400", true, 38400}, {"-1", true, -1},     {"$960", true, 2400},
        {"$ffffffff", true, -1}, {"abc", false, 0},     {"24x", false, 0},    {"", false, 0},
        {"$", false, 0},       {"4294967296", false, 0}, {"2147483647", true, 2147483647},
    };
    for (const auto& c : cases) {
        long v = 0;
        EXPECT_EQ(ParseWholeNumber(c.Word, &v), c.Ok) << c.Word;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Word;
        }
    }
}

TEST(SetupDialogue, TitleScreenIsAFullScreenWithRow21Free) {
    uint8_t image[ScreenImageSize];
    BuildTitleScreen(image);
    for (int col = 1; col <= ScreenColumns; ++col) EXPECT_EQ(image[2 * ((21 - 1) * ScreenColumns + col - 1)], ' ');
    std::string row13;
    for (int col = 1; col <= ScreenColumns; ++col) row13.push_back(char(image[2 * (12 * ScreenColumns + col - 1)]));
    EXPECT_NE(row13.find("CONFIGURATION"), std::string::npos);
}

}  // namespace
