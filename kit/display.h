// Shows a display file to the caller and on the local screen, character by
// character, until its end, a byte 26, or a key from either side. "%CLS" clears
// the screen; "%" and three other characters set colours (two digits of
// foreground, one of background); everything else, ESC included, goes to the
// caller as it is and through the local ANSI interpreter to the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum DisplayEscapeState { DisplayText, DisplayPercent };

void DisplayFile(std::string_view name);
// The display of bytes already read; returns false when a key cut it short.
bool DisplayBytes(const uint8_t* data, size_t size);
