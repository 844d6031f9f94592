// What each board that shows a display file reads as a code of its own,
// written from the boards' sources (and, for boards without source at
// hand, their manuals) as docs/formats.md's table names them: one row per
// board and introducer, each saying whether a code starts at a place in a
// file. Tests read the published forms with it, as those boards would.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct BoardCodeGrammar {
    const char* Board;
    char Introducer;
    const char* Where;  // the source line or document the grammar is read from
    // Whether a code of this board starts at text[at] (text[at] is the introducer).
    bool (*StartsAt)(std::string_view text, size_t at);
};

const std::vector<BoardCodeGrammar>& BoardCodeGrammars();

// Each code the boards would read in text: "board introducer: the code's
// first bytes", in the order found. Empty when no board reads any.
std::vector<std::string> BoardCodesIn(std::string_view text);
