// Shows a display file to the caller and on the local screen, character by
// character, until its end, a byte 26, or a key from either side. "%CLS" clears
// the screen; "%" and three other characters set colours (two digits of
// foreground, one of background); everything else, ESC included, goes to the
// caller as it is and through the local ANSI interpreter to the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum DisplayEscapeState { DisplayText, DisplayPercent };

void DisplayFile(std::string_view name);

// A "%" escape of a display file, as the display reads it: where its "%"
// stands and the up to three characters it takes (fewer at a CR or the end).
struct DisplayEscape {
    size_t Offset;
    char Chars[3];
    int Count;
    // "CLS", or three digits: what the escape is for. Anything else still
    // sets a colour (black where a part is no number) and eats what it took.
    bool Meant() const;
};
// Every escape of the text, up to its end or a byte 26.
std::vector<DisplayEscape> DisplayEscapes(const uint8_t* data, size_t size);
// The display of bytes already read; returns false when a key cut it short.
bool DisplayBytes(const uint8_t* data, size_t size);
