// Code page 437 glyphs as Unicode: the sysop's terminal shows every byte of the
// PC screen through this table, codes 0 to 31 and 127 included.
#pragma once

extern const char32_t Cp437ToUnicode[256];

// The code page 437 byte of a Unicode character, or -1 when it has none. Codes
// 0 to 31 come back for their control meaning, not for their glyphs.
int UnicodeToCp437(char32_t c);

// Appends the UTF-8 form of c to out (at least 4 bytes free); returns the count.
int EncodeUtf8(char32_t c, char* out);

#include <string>
#include <string_view>

// A text of code page 437 bytes in UTF-8 (codes below 32 as themselves).
std::string Cp437ToUtf8(std::string_view cp437);
// The same with every byte as the glyph the PC screen shows for it, codes
// below 32 and 127 included: a text from outside shown on a terminal, which
// then can hold no control.
std::string Cp437ToGlyphs(std::string_view cp437);

// What a caller's UTF-8 terminal gets for one byte the door sends: NUL, BEL,
// BS, LF, CR and ESC as themselves (they are controls, not glyphs), the form
// feed that clears a BBS terminal as the ANSI clear (to a UTF-8 terminal it is
// only a line feed), every other byte as its glyph. Returns the count (at most
// 8 bytes).
int TerminalUtf8Of(unsigned char byte, char* out);
// A whole text so.
std::string Cp437ToTerminalUtf8(std::string_view cp437);

// A text from the sysop's or a file's hands, to be shown on a terminal:
// UTF-8 where it is UTF-8, every other byte as its code page 437 glyph, and
// no control but LF and TAB: C0 controls and DEL as their PC glyphs, C1
// controls as U+FFFD. What reaches a terminal through it cannot act there.
std::string TerminalSafe(std::string_view text);

// Whether text is UTF-8 (plain ASCII is).
bool IsUtf8(std::string_view text);
// A text given in UTF-8 (a command line's, a terminal's) as code page 437
// bytes; a text that is not UTF-8 is taken as code page 437 already. False,
// with the character in *missing, when one has no code page 437 form.
bool Utf8ToCp437(std::string_view text, std::string* out, char32_t* missing = nullptr);
