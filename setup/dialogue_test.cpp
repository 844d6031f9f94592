#include "setup/dialogue.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace {

TEST(SetupDialogue, TitleScreenIsAFullScreenWithRow21Free) {
    uint8_t image[ScreenImageSize];
    BuildTitleScreen(image);
    for (int col = 1; col <= ScreenColumns; ++col)
        EXPECT_EQ(image[2 * ((21 - 1) * ScreenColumns + col - 1)], ' ');
    std::string row13;
    for (int col = 1; col <= ScreenColumns; ++col)
        row13.push_back(char(image[2 * (12 * ScreenColumns + col - 1)]));
    EXPECT_NE(row13.find("CONFIGURATION"), std::string::npos);
}

}  // namespace
