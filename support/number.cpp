#include "support/number.h"

bool ParseWholeNumber(std::string_view word, int32_t* value) {
    size_t i = 0;
    bool hex = false, negative = false;
    if (i < word.size() && word[i] == '$') {
        hex = true;
        ++i;
    } else if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == word.size()) return false;
    int64_t v = 0;
    for (; i < word.size(); ++i) {
        char c = word[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + digit;
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (hex) {
        *value = int32_t(uint32_t(v));
        return true;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    *value = int32_t(v);
    return true;
}
