#include "platform/cp437.h"

#include <cstring>

const char32_t Cp437ToUnicode[256] = {
    // 0x00: NUL shows blank, as on the PC screen
    0x0020,
    0x263A,
    0x263B,
    0x2665,
    0x2666,
    0x2663,
    0x2660,
    0x2022,
    0x25D8,
    0x25CB,
    0x25D9,
    0x2642,
    0x2640,
    0x266A,
    0x266B,
    0x263C,
    0x25BA,
    0x25C4,
    0x2195,
    0x203C,
    0x00B6,
    0x00A7,
    0x25AC,
    0x21A8,
    0x2191,
    0x2193,
    0x2192,
    0x2190,
    0x221F,
    0x2194,
    0x25B2,
    0x25BC,
    // 0x20 - 0x7E: ASCII; 0x7F: house
    0x20,
    0x21,
    0x22,
    0x23,
    0x24,
    0x25,
    0x26,
    0x27,
    0x28,
    0x29,
    0x2A,
    0x2B,
    0x2C,
    0x2D,
    0x2E,
    0x2F,
    0x30,
    0x31,
    0x32,
    0x33,
    0x34,
    0x35,
    0x36,
    0x37,
    0x38,
    0x39,
    0x3A,
    0x3B,
    0x3C,
    0x3D,
    0x3E,
    0x3F,
    0x40,
    0x41,
    0x42,
    0x43,
    0x44,
    0x45,
    0x46,
    0x47,
    0x48,
    0x49,
    0x4A,
    0x4B,
    0x4C,
    0x4D,
    0x4E,
    0x4F,
    0x50,
    0x51,
    0x52,
    0x53,
    0x54,
    0x55,
    0x56,
    0x57,
    0x58,
    0x59,
    0x5A,
    0x5B,
    0x5C,
    0x5D,
    0x5E,
    0x5F,
    0x60,
    0x61,
    0x62,
    0x63,
    0x64,
    0x65,
    0x66,
    0x67,
    0x68,
    0x69,
    0x6A,
    0x6B,
    0x6C,
    0x6D,
    0x6E,
    0x6F,
    0x70,
    0x71,
    0x72,
    0x73,
    0x74,
    0x75,
    0x76,
    0x77,
    0x78,
    0x79,
    0x7A,
    0x7B,
    0x7C,
    0x7D,
    0x7E,
    0x2302,
    // 0x80
    0x00C7,
    0x00FC,
    0x00E9,
    0x00E2,
    0x00E4,
    0x00E0,
    0x00E5,
    0x00E7,
    0x00EA,
    0x00EB,
    0x00E8,
    0x00EF,
    0x00EE,
    0x00EC,
    0x00C4,
    0x00C5,
    0x00C9,
    0x00E6,
    0x00C6,
    0x00F4,
    0x00F6,
    0x00F2,
    0x00FB,
    0x00F9,
    0x00FF,
    0x00D6,
    0x00DC,
    0x00A2,
    0x00A3,
    0x00A5,
    0x20A7,
    0x0192,
    // 0xA0
    0x00E1,
    0x00ED,
    0x00F3,
    0x00FA,
    0x00F1,
    0x00D1,
    0x00AA,
    0x00BA,
    0x00BF,
    0x2310,
    0x00AC,
    0x00BD,
    0x00BC,
    0x00A1,
    0x00AB,
    0x00BB,
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    // 0xC0
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0
    0x03B1,
    0x00DF,
    0x0393,
    0x03C0,
    0x03A3,
    0x03C3,
    0x00B5,
    0x03C4,
    0x03A6,
    0x0398,
    0x03A9,
    0x03B4,
    0x221E,
    0x03C6,
    0x03B5,
    0x2229,
    0x2261,
    0x00B1,
    0x2265,
    0x2264,
    0x2320,
    0x2321,
    0x00F7,
    0x2248,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x207F,
    0x00B2,
    0x25A0,
    0x00A0,
};

int UnicodeToCp437(char32_t c) {
    if (c < 0x80) return int(c);
    for (int i = 128; i < 256; ++i)
        if (Cp437ToUnicode[i] == c) return i;
    return -1;
}

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    for (char c : cp437) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.push_back(c);
            continue;
        }
        char buf[4];
        out.append(buf, size_t(EncodeUtf8(Cp437ToUnicode[b], buf)));
    }
    return out;
}

std::string Cp437ToGlyphs(std::string_view cp437) {
    std::string out;
    char buf[4];
    for (char c : cp437)
        out.append(buf, size_t(EncodeUtf8(Cp437ToUnicode[static_cast<unsigned char>(c)], buf)));
    return out;
}

int TerminalUtf8Of(unsigned char b, char* out) {
    static constexpr char Clear[] = "\x1b[H\x1b[2J";
    if (b == 12) {
        std::memcpy(out, Clear, sizeof Clear - 1);
        return int(sizeof Clear - 1);
    }
    if (b == 0 || b == 7 || b == 8 || b == 10 || b == 13 || b == 27) {
        out[0] = char(b);
        return 1;
    }
    return EncodeUtf8(Cp437ToUnicode[b], out);
}

std::string Cp437ToTerminalUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    char buf[8];
    for (char c : cp437)
        out.append(buf, size_t(TerminalUtf8Of(static_cast<unsigned char>(c), buf)));
    return out;
}

namespace {

// The character that a UTF-8 text holds at i: its length, or 0 where the
// bytes there form none (a lead cut short, a stray continuation, an
// overlong form, a surrogate, a code beyond U+10FFFF).
int DecodeOneUtf8(std::string_view text, size_t i, char32_t* out) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80             ? 1
                 : (b & 0xE0) == 0xC0 ? 2
                 : (b & 0xF0) == 0xE0 ? 3
                 : (b & 0xF8) == 0xF0 ? 4
                                      : 0;
    if (!length || i + size_t(length) > text.size()) return 0;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
        if ((next & 0xC0) != 0x80) return 0;
        c = c << 6 | (next & 0x3F);
    }
    static const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return 0;
    *out = c;
    return length;
}

// The code points of a UTF-8 text; false when it is not UTF-8.
bool DecodeUtf8(std::string_view text, std::u32string* out) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        int length = DecodeOneUtf8(text, i, &c);
        if (!length) return false;
        out->push_back(c);
        i += size_t(length);
    }
    return true;
}

}  // namespace

std::string TerminalSafe(std::string_view text) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        int length = DecodeOneUtf8(text, i, &c);
        if (length == 0) {
            // No UTF-8 here: a code page 437 byte, shown as its glyph.
            out.append(
                buf, size_t(EncodeUtf8(Cp437ToUnicode[static_cast<unsigned char>(text[i])], buf)));
            ++i;
            continue;
        }
        if (c == '\n' || c == '\t' || (c >= 0x20 && c < 0x7F) || c > 0x9F)
            out.append(text.substr(i, size_t(length)));
        else if (c < 0x80)
            out.append(buf, size_t(EncodeUtf8(Cp437ToUnicode[c],
                                              buf)));  // a C0 control or DEL: its PC glyph
        else
            out.append(buf, size_t(EncodeUtf8(
                                0xFFFD, buf)));  // a C1 control (0x9B is a CSI to many terminals)
        i += size_t(length);
    }
    return out;
}

bool IsUtf8(std::string_view text) {
    std::u32string codes;
    return DecodeUtf8(text, &codes);
}

bool Utf8ToCp437(std::string_view text, std::string* out, char32_t* missing) {
    std::u32string codes;
    if (!DecodeUtf8(text, &codes)) {
        out->assign(text);
        return true;
    }
    out->clear();
    for (char32_t c : codes) {
        int b = UnicodeToCp437(c);
        if (b < 0) {
            if (missing) *missing = c;
            return false;
        }
        out->push_back(char(b));
    }
    return true;
}

int EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}
