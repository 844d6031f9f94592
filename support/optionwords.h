// TARNWICK_OPTIONS split into command-line words as a shell splits a line,
// without running or expanding anything: blanks (spaces, tabs, line ends)
// between words; 'single quotes' keep everything inside as it is; "double
// quotes" keep everything but a backslash before ", \, $ or `, which stands
// for that character; a backslash outside quotes keeps the next character.
// So a value with a blank can be given: --log "/srv/bbs logs/tw.log".
#pragma once

#include <string>
#include <string_view>
#include <vector>

// False, with *error, for a quote that is not closed or a backslash at the
// very end.
bool SplitOptionWords(std::string_view text, std::vector<std::string>* words, std::string* error);
