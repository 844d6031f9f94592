// The setup program's title screen, kept here as data: runs of text, each at
// its row and column in its colour, on an otherwise black screen. Row 21 stays
// free for the pause prompt.
#include <cstring>

#include "console/screen.h"
#include "setup/dialogue.h"

namespace {

struct Run {
    int Row, Column;
    uint8_t Attr;
    const char* Text;  // code page 437
};

constexpr uint8_t Yellow = 0x0E, Cyan = 0x0B, White = 0x0F, Red = 0x04, LightRed = 0x0C,
                  Blue = 0x09, Grey = 0x07, Magenta = 0x05;

// A frame, "WELCOME" in block letters (rows 5 to 7), the title, the red
// CONFIGURATION box, the credit and support lines.
const Run Runs[] = {
    {2, 3, Blue,
     "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xBF"},
    {5, 18, Yellow,
     "\xDB   \xDB \xDB\xDF\xDF\xDF \xDB    \xDB\xDF\xDF\xDF \xDB\xDF\xDF\xDB \xDB\xDC \xDC\xDB "
     "\xDB\xDF\xDF\xDF"},
    {6, 18, Yellow,
     "\xDB \xDC \xDB \xDB\xDF\xDF  \xDB    \xDB    \xDB  \xDB \xDB \xDF \xDB \xDB\xDF\xDF "},
    {7, 18, Yellow,
     "\xDF\xDF \xDF\xDF \xDF\xDF\xDF\xDF \xDF\xDF\xDF\xDF \xDF\xDF\xDF\xDF \xDF\xDF\xDF\xDF \xDF   "
     "\xDF \xDF\xDF\xDF\xDF"},
    {9, 30, White, "Tarnwick v1.08 \xE0lpha"},
    {10, 27, Cyan, "Zidorez az Ovar Uverad Door"},
    {11, 12, Cyan, "a message for the next caller, for all Wildcat 3.x systems"},
    {12, 31, Red, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB"},
    {13, 31, Red, "\xBA"},
    {13, 33, LightRed, "CONFIGURATION"},
    {13, 48, Red, "\xBA"},
    {14, 31, Red, "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
    {15, 20, Grey, "Made by Kestrix \xC4 ported to Linux by the Tarnwick team"},
    {16, 22, Magenta, "Support: see the README that came with the door"},
    {18, 3, Blue,
     "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
     "\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
};

}  // namespace

void BuildTitleScreen(uint8_t* image) {
    for (int i = 0; i < ScreenCellCount; ++i) {
        image[2 * i] = ' ';
        image[2 * i + 1] = Grey;
    }
    for (const Run& run : Runs) {
        int cell = (run.Row - 1) * ScreenColumns + (run.Column - 1);
        for (const char* p = run.Text; *p && cell < ScreenCellCount; ++p, ++cell) {
            image[2 * cell] = uint8_t(*p);
            image[2 * cell + 1] = run.Attr;
        }
    }
}
