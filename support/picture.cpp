#include "support/picture.h"

#include <sys/mman.h>

#include <vector>

#include "platform/picturelib.h"
#include "support/render.h"

bool DrawAnsiPicture(std::string_view ansi, std::string* png, std::string* error) {
    const AnsiloveCalls* ansilove = OpenAnsilove(error);
    if (!ansilove) return false;
    ansilove_ctx ctx;
    ansilove_options options;
    if (ansilove->Init(&ctx, &options) != 0) {
        *error = "the picture library cannot start";
        return false;
    }
    options.columns = PictureColumns;
    options.font = ANSILOVE_FONT_CP437;
    options.bits = PictureCellWidth;
    // The library reads the buffer and never writes it; it takes no empty one.
    std::vector<uint8_t> bytes(ansi.begin(), ansi.end());
    if (bytes.empty()) bytes.push_back(' ');
    ctx.buffer = bytes.data();
    ctx.length = bytes.size();
    ctx.maplen = 0;
    bool drawn = ansilove->Ansi(&ctx, &options) == 0 && ctx.png.buffer && ctx.png.length > 0;
    if (drawn)
        png->assign(reinterpret_cast<const char*>(ctx.png.buffer), size_t(ctx.png.length));
    else
        *error = ansilove->Error(&ctx) ? ansilove->Error(&ctx) : "the picture could not be drawn";
    // The buffer is ours, not a mapping of the library's to undo.
    ctx.buffer = static_cast<uint8_t*>(MAP_FAILED);
    ansilove->Clean(&ctx);
    return drawn;
}

bool DrawMessagePicture(std::string_view file, std::string* png, std::string* error) {
    return DrawAnsiPicture(RenderMessage(file, MessageFormat::Png), png, error);
}
