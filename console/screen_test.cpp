// Scrolling a window as wide as the screen turns its rows round rather than
// moving the cells: every way of reading the screen must still see the rows
// in screen order.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string RowByCell(int row) {
    std::string text;
    for (int c = 1; c <= ScreenColumns; ++c) text.push_back(char(ScreenCellAt(c, row).Char));
    return text;
}

std::string RowOfImage(int row) {
    std::string text;
    for (int c = 1; c <= ScreenColumns; ++c)
        text.push_back(char(ScreenCells()[(row - 1) * ScreenColumns + c - 1].Char));
    return text;
}

std::string Padded(std::string text) {
    text.resize(ScreenColumns, ' ');
    return text;
}

void Write(const std::string& text) {
    WriteConsole(text);
}

TEST(ScreenRows, ScrolledRowsReadInScreenOrder) {
    ScreenReset();
    Write("top bar");
    MoveCursor(1, 25);
    Write("bottom ba");
    SetWindow(1, 2, 80, 24);
    for (int n = 1; n <= 60; ++n) Write((n > 1 ? "\r\nline " : "line ") + std::to_string(n));
    for (int r = 1; r <= ScreenRows; ++r) {
        std::string want = r == 1    ? "top bar"
                           : r == 25 ? "bottom ba"
                                     : "line " + std::to_string(36 + r);
        EXPECT_EQ(RowByCell(r), Padded(want)) << "row " << r;
        EXPECT_EQ(RowOfImage(r), Padded(want)) << "row " << r;
    }
    // Reading the whole screen puts the rows in order; writing goes on where it was.
    Write(" more\r\nlast");
    EXPECT_EQ(RowByCell(23), Padded("line 60 more"));
    EXPECT_EQ(RowOfImage(24), Padded("last"));
    EXPECT_EQ(CursorScreenRow(), 24);
}

TEST(ScreenRows, AnImageShownAfterScrollingLiesAsGiven) {
    ScreenReset();
    SetWindow(1, 1, 80, 25);
    for (int n = 0; n < 40; ++n) Write("x\r\n");
    uint8_t image[ScreenImageSize];
    for (int i = 0; i < ScreenCellCount; ++i) {
        image[2 * i] = uint8_t('A' + i / ScreenColumns);
        image[2 * i + 1] = uint8_t(i / ScreenColumns);
    }
    ShowScreenImage(image);
    for (int r = 1; r <= ScreenRows; ++r) {
        EXPECT_EQ(RowByCell(r), std::string(ScreenColumns, char('A' + r - 1))) << "row " << r;
        EXPECT_EQ(ScreenCellAt(40, r).Attr, r - 1) << "row " << r;
    }
    Write("\n");  // the cursor is on the last row: one more scroll
    EXPECT_EQ(RowOfImage(1), std::string(ScreenColumns, 'B'));
    EXPECT_EQ(RowOfImage(25), Padded(""));
}

}  // namespace
