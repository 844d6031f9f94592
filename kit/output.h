// Dual output: every character goes to the caller and to the local screen, with
// colour codes ("@XY@": background digit, foreground digit) turned into colour
// changes on both sides instead of being shown. The colour-code parser keeps its
// state between calls, so a code may be split over several.
#pragma once

#include <cstdint>
#include <string_view>

void OutChar(uint8_t ch);
void PrintString(std::string_view s);
void SetColour(int foreground, int background);
// A foreground on black, as the door's own texts are written.
inline void Colour(int foreground) {
    SetColour(foreground, 0);
}
void ClearScreen();
void KitInit();

// The text SetColour sends for a pair of colours is ColourSequence
// (support/colourcode.h).
void OutputReset();
