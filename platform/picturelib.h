// libansilove, the library BBS art galleries draw ANSI files with, opened the
// first time a picture is drawn: linked into the program it would load some
// fifty libraries (libgd and the image formats under it) into the start-up
// of every call, which draws no picture at all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The PNG of ansi in the PC font (code page 437, nine dots wide when
// cellWidth is 9) at columns; false with the reason in *error when the
// library cannot be opened or cannot draw it.
bool DrawAnsiWithAnsilove(std::string_view ansi, int columns, int cellWidth, std::string* png,
                          std::string* error);
