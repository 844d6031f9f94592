#include "support/picture.h"

#include "platform/picturelib.h"
#include "support/render.h"

bool DrawAnsiPicture(std::string_view ansi, std::string* png, std::string* error) {
    return DrawAnsiWithAnsilove(ansi, PictureColumns, PictureCellWidth, png, error);
}

bool DrawMessagePicture(std::string_view file, std::string* png, std::string* error) {
    return DrawAnsiPicture(RenderMessage(file, MessageFormat::Png), png, error);
}
