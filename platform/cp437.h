// Code page 437 glyphs as Unicode: the sysop's terminal shows every byte of the
// PC screen through this table, codes 0 to 31 and 127 included.
#pragma once

extern const char32_t Cp437ToUnicode[256];

// The code page 437 byte of a Unicode character, or -1 when it has none. Codes
// 0 to 31 come back for their control meaning, not for their glyphs.
int UnicodeToCp437(char32_t c);

// Appends the UTF-8 form of c to out (at least 4 bytes free); returns the count.
int EncodeUtf8(char32_t c, char* out);
