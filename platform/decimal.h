// A number written in decimal digits alone, as the door's options, the
// descriptor numbers of line specs and the Edit command's line number are:
// no sign, no blank, no "$" (the drop file's numbers are read by
// ParseWholeNumber, support/number.h, which takes those). Each caller keeps
// its own range.
#pragma once

#include <string_view>

// false for an empty text, any byte that is not a digit, or a value above max.
inline bool ParseDecimal(std::string_view text, long max, long* value) {
    if (text.empty()) return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        if (v > max) return false;
    }
    *value = v;
    return true;
}
