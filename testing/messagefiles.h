// A message file for the tests of the published forms: the door's clear and
// header, every colour as foreground on every background, box glyphs and
// shades, an accented letter, the characters markup is made of, and a clear
// that a caller typed in an older file.
#pragma once

#include <string>

inline std::string EveryColourMessageFile() {
    std::string file = "@CLS@\r\n@01@\xC4\xC4 @0B@left by @0D@Jane <Caller> @01@\xC4\xC4\r\n";
    file += "@0E@\xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB caf\x82\r\n";
    for (int bg = 0; bg < 8; ++bg) {
        file += "@0F@";
        for (int fg = 0; fg < 16; ++fg) {
            file += "@";
            file += char('0' + bg);
            file += "0123456789ABCDEF"[fg];
            file += "@";
            file += char('a' + fg);
        }
        file += "\r\n";
    }
    file += "@0F@5 < 6 & 7 > 4 \"quoted\" 'single' @CLS@typed @1@short @@twice\r\n \r\n@PAUSE@\r\n";
    return file;
}
