// The PC text screen as a model: 80 × 25 cells of a code page 437 character and
// an attribute, the active window, the cursor and TextAttribute. Pure code: no
// system calls, so that tests drive it directly. Positions are 1-based; those
// of MoveCursor and the cursor queries are relative to the active window.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int ScreenColumns = 80;
constexpr int ScreenRows = 25;
constexpr int ScreenCellCount = ScreenColumns * ScreenRows;
constexpr int ScreenImageSize = ScreenCellCount * 2;  // character byte, attribute byte
constexpr uint8_t DefaultAttribute = 0x07;            // light grey on black

struct ScreenCell {
    uint8_t Char;
    uint8_t Attr;  // bits 0-3 foreground, 4-6 background, 7 blink
};

void ScreenReset();

void SetWindow(int left, int top, int right, int bottom);
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetForeground(int colour);
void SetBackground(int colour);
uint8_t TextAttribute();
// A run of characters that are all shown as glyphs (none of 7, 8, 10, 13):
// the same as WriteConsoleChar for each, a row piece at a time.
void WriteConsoleRun(const uint8_t* text, size_t size);
void ClearWindow();
void ClearToRowEnd();
void WriteConsole(std::string_view text);
void WriteConsoleChar(uint8_t ch);
void ShowScreenImage(const uint8_t* image);
// With no terminal to show the cells on, now or ever, they need not be kept:
// writes, clears and scrolls then leave the cells alone, and the cursor, window
// and attribute, which the programs' own logic reads, go on as ever.
void KeepScreenCells(bool keep);

// For the terminal back end and tests.
const ScreenCell* ScreenCells();
ScreenCell ScreenCellAt(int column, int row);  // screen coordinates
int WindowLeft();
int WindowTop();
int WindowRight();
int WindowBottom();
// Screen coordinates of the cursor.
int CursorScreenColumn();
int CursorScreenRow();
// Set by every change to cells or cursor; cleared by whoever shows the screen.
bool ScreenDirty();
void ScreenClearDirty();

// Code 7 rings through this hook (the console's bell); tests count.
using BeepHook = void (*)();
void SetBeepHook(BeepHook hook);
