// The message as a picture: its ANSI form drawn in the PC's own font at 80
// columns by libansilove, the library that BBS art galleries draw ANSI files
// with, into a PNG in memory.
#pragma once

#include <string>
#include <string_view>

// The font's cell: each column of the picture is PictureCellWidth pixels wide
// (the PC's nine-dot characters), each row PictureCellHeight high.
constexpr int PictureColumns = 80;
constexpr int PictureCellWidth = 9;
constexpr int PictureCellHeight = 16;

// The PNG of ansi (code page 437 with ANSI sequences); false with the
// library's reason in *error when it cannot be drawn.
bool DrawAnsiPicture(std::string_view ansi, std::string* png, std::string* error);

// The PNG of a message file (support/render.h).
bool DrawMessagePicture(std::string_view file, std::string* png, std::string* error);
