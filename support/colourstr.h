// Operations on texts that carry colour codes ("@XY@", four characters that
// take no room on screen). Each returns a new text and has no other effect.
#pragma once

#include <string_view>

#include "support/bstring.h"

// A letter a to z as its capital; every other byte as it is.
inline char UpperCase(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

String255 TrimRight(std::string_view text);
String255 PadOrCut(std::string_view text, int width);
String255 Initials(std::string_view name);
int VisibleLength(std::string_view text);
String255 StripColourCodes(std::string_view text);
// True when text ends in a colour code: longer than 3, its last and fourth-last
// characters "@". Backspace takes such a code off whole.
bool EndsInColourCode(std::string_view text);
