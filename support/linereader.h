// The lines of a text file of the sysop's (TARNWICK.INI, a language file, a
// word list) as their readers take them: a UTF-8 byte order mark at the
// start left out, LF or CR LF ends, a last line with or without one, each
// line numbered from 1 for the reasons a reader gives.
#pragma once

#include <cstddef>
#include <string_view>

class LineReader {
public:
    explicit LineReader(std::string_view text) : Text(text) {
        if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
    }
    // The next line, without its end; false after the last.
    bool Next(std::string_view* line) {
        if (At >= Text.size()) return false;
        size_t end = Text.find('\n', At);
        *line = Text.substr(At, end == std::string_view::npos ? std::string_view::npos : end - At);
        At = end == std::string_view::npos ? Text.size() : end + 1;
        if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
        ++Count;
        return true;
    }
    // The number of the line Next gave last.
    int Number() const { return Count; }

private:
    std::string_view Text;
    size_t At = 0;
    int Count = 0;
};
