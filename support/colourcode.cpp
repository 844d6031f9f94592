#include "support/colourcode.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const ForegroundText[32] = {
    "[0;30;",     "[0;34;",     "[0;32;",     "[0;36;",     "[0;31;",     "[0;35;",
    "[0;33;",     "[0;37;",     "[0;1;30;",   "[0;1;34;",   "[0;1;32;",   "[0;1;36;",
    "[0;1;31;",   "[0;1;35;",   "[0;1;33;",   "[0;1;",      "[0;5;30;",   "[0;5;34;",
    "[0;5;32;",   "[0;5;36;",   "[0;5;31;",   "[0;5;35;",   "[0;5;33;",   "[0;5;37;",
    "[0;1;5;30;", "[0;1;5;34;", "[0;1;5;32;", "[0;1;5;36;", "[0;1;5;31;", "[0;1;5;35;",
    "[0;1;5;33;", "[0;1;5;",
};
const char* const BackgroundText[8] = {"", "44", "42", "46", "41", "45", "43", "47"};

int HexValue(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c - 'A' + 10;
}
bool IsCodeDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Builds the sequence text without ESC and "m"; returns its length.
int BuildColourText(int foreground, int background, char* text) {
    int n = 0;
    if (foreground >= 0 && foreground <= 31) {
        std::strcpy(text, ForegroundText[foreground]);
        n = int(std::strlen(text));
    }
    if (background == 0) {
        if (n > 0) --n;
    } else if (background >= 1 && background <= 7) {
        std::memcpy(text + n, BackgroundText[background], 2);
        n += 2;
    }
    text[n] = '\0';
    return n;
}

// The closing "@": the digits given, the last code's standing in for those
// left out.
CodeStep CompleteCode(ColourCodeReader* r) {
    char first, second;
    if (r->Digits.Size() == 2) {
        first = r->Digits.At(0);
        second = r->Digits.At(1);
    } else if (r->Digits.Size() == 1) {
        first = r->Digits.At(0);
        second = r->LastDigits[1];
    } else {
        first = second = r->LastDigits[1];
    }
    r->LastDigits[0] = first;
    r->LastDigits[1] = second;
    r->Background = first >= '0' && first <= '9' ? first - '0' : 0;
    r->Foreground = HexValue(second);
    return CodeStep::Colour;
}

}  // namespace

CodeStep ReadColourCodeInCode(ColourCodeReader* r, uint8_t ch) {
    if (r->InCode) {
        if (ch == '@') {
            r->InCode = false;
            return CompleteCode(r);
        }
        if (r->Digits.Size() < 2 && IsCodeDigit(ch)) {
            r->Digits.Append(char(ch));
            return CodeStep::Held;
        }
        r->InCode = false;
        r->Broken = "@";
        r->Broken.Append(r->Digits.View());
        r->Broken.Append(char(ch));
        return CodeStep::Broken;
    }
    if (ch != '@') return CodeStep::Text;
    r->InCode = true;
    r->Digits.Clear();
    return CodeStep::Held;
}

void ColourSequence(int foreground, int background, char* out, int size) {
    char text[16];
    BuildColourText(foreground, background, text);
    std::snprintf(out, size_t(size), "\x1b%sm", text);
}
