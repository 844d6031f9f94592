#include "platform/keymap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys as text: a plain key is its byte, an extended key "<scan>".
std::string Keys(const std::string& bytes, bool expire = true) {
    KeyMapReset();
    std::string out;
    PcKey keys[KeyMapMaxOut];
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i)
            out += keys[i].Extended ? "<" + std::to_string(keys[i].Code) + ">"
                                    : std::string(1, char(keys[i].Code));
    };
    for (unsigned char b : bytes) add(KeyMapFeed(b, keys));
    if (expire) add(KeyMapExpire(keys));
    return out;
}

struct KeyCase {
    const char* Name;
    std::string Bytes;
    std::string Keys;
};

TEST(KeyMap, TerminalBytesBecomePcKeys) {
    const std::vector<KeyCase> cases = {
        {"plain letters", "ab", "ab"},
        {"enter", "\r", "\r"},
        {"DEL is backspace", "\x7f", "\b"},
        {"backspace stays", "\b", "\b"},
        {"ESC alone after the delay", "\x1b", "\x1b"},
        {"ALT-C",
         "\x1b"
         "c",
         "<46>"},
        {"ALT-P", "\x1bp", "<25>"},
        {"ALT-W", "\x1bw", "<17>"},
        {"ALT with a capital", "\x1bQ", "<16>"},
        {"ALT-1",
         "\x1b"
         "1",
         "<120>"},
        {"cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", "<72><80><77><75>"},
        {"cursor keys in application mode", "\x1bOA\x1bOD", "<72><75>"},
        {"home and end", "\x1b[H\x1b[F\x1b[1~\x1b[4~", "<71><79><71><79>"},
        {"insert delete page up down", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "<82><83><73><81>"},
        {"F1 to F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "<59><60><61><62>"},
        {"F5 to F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         "<63><64><65><66><67><68><133><134>"},
        {"Linux console F1", "\x1b[[A", "<59>"},
        {"modifiers are ignored", "\x1b[1;5A", "<72>"},
        {"unknown sequence is dropped", "\x1b[99~x", "x"},
        {"ESC ESC is one ESC key, then another", "\x1b\x1b", "\x1b\x1b"},
        {"ESC then a symbol are two keys", "\x1b.", "\x1b."},
        {"UTF-8 becomes code page 437", "\xc3\xa9\xe2\x96\x91", "\x82\xb0"},
        {"UTF-8 without a glyph is dropped",
         "\xe2\x82\xac"
         "a",
         "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Keys(c.Bytes), c.Keys) << c.Name;
}

TEST(KeyMap, EscapeWaitsForTheNextByte) {
    KeyMapReset();
    PcKey keys[KeyMapMaxOut];
    EXPECT_EQ(KeyMapFeed(0x1b, keys), 0);
    EXPECT_TRUE(KeyMapPending());
    EXPECT_EQ(KeyMapCurrent(), KeyEscape);
    EXPECT_EQ(KeyMapFeed('[', keys), 0);
    EXPECT_EQ(KeyMapCurrent(), KeyCsi);
    // A half sequence that times out is dropped rather than typed.
    EXPECT_EQ(KeyMapExpire(keys), 0);
    EXPECT_FALSE(KeyMapPending());
}

}  // namespace
