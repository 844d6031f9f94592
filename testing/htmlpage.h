// The published page read back as a browser would, for the tests of the
// forms: the text of its <pre>, entities decoded, each character with the
// colours of the span it is in.
#pragma once

#include <string>
#include <vector>

struct Cell {
    char32_t Char;
    int Foreground, Background;
};

// False for a page whose <pre> holds markup that is not the page's own.
bool ParsePage(const std::string& page, std::u32string* text, std::vector<Cell>* cells);
