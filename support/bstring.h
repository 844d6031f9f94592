// Bounded strings: a length byte and up to N character bytes, the shape every
// text of the door takes in memory and in its record files. No allocation;
// characters past N are dropped, as the record formats require.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

template <int N>
struct BoundedString {
    static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
    static constexpr int Capacity = N;

    uint8_t Length = 0;
    char Chars[N] = {};

    BoundedString() = default;
    BoundedString(std::string_view text) { Assign(text); }  // NOLINT: implicit by design

    BoundedString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    BoundedString& operator=(const char* text) { return *this = std::string_view(text); }

    void Assign(std::string_view text) {
        Length = static_cast<uint8_t>(text.size() < size_t(N) ? text.size() : size_t(N));
        if (Length) std::memcpy(Chars, text.data(), Length);
    }
    void Clear() { Length = 0; }
    bool Empty() const { return Length == 0; }
    int Size() const { return Length; }
    bool Full() const { return Length >= N; }

    // Appends what fits; returns false when something was dropped.
    bool Append(char c) {
        if (Length >= N) return false;
        Chars[Length++] = c;
        return true;
    }
    bool Append(std::string_view text) {
        bool all = true;
        for (char c : text) all = Append(c) && all;
        return all;
    }
    void Truncate(int length) {
        if (length < 0) length = 0;
        if (length < Length) Length = static_cast<uint8_t>(length);
    }
    char Last() const { return Length ? Chars[Length - 1] : '\0'; }
    char At(int index) const { return Chars[index]; }  // 0-based

    std::string_view View() const { return std::string_view(Chars, Length); }
    operator std::string_view() const { return View(); }  // NOLINT: implicit by design
    bool operator==(std::string_view other) const { return View() == other; }
};

using String255 = BoundedString<255>;

// Repeats one character; convenient for the rules and frames of the screens.
inline String255 Repeat(char c, int count) {
    String255 s;
    for (int i = 0; i < count; ++i) s.Append(c);
    return s;
}
