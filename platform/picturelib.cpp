#include "platform/picturelib.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <ansilove.h>

#include <vector>

namespace {

constexpr const char* LibraryName = "libansilove.so.1";

struct AnsiloveCalls {
    int (*Init)(ansilove_ctx*, ansilove_options*);
    char* (*Error)(ansilove_ctx*);
    int (*Ansi)(ansilove_ctx*, ansilove_options*);
    int (*Clean)(ansilove_ctx*);
};

template <typename F>
bool Find(void* library, const char* name, F* out) {
    *out = reinterpret_cast<F>(dlsym(library, name));
    return *out != nullptr;
}

// The library's calls, or nullptr with the reason.
const AnsiloveCalls* Open(std::string* error) {
    // Opened once and kept for the rest of the program: nothing to reset.
    static AnsiloveCalls calls;
    static bool opened = false;
    if (opened) return &calls;
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        *error = std::string("cannot open ") + LibraryName + ": " + (why ? why : "not found");
        return nullptr;
    }
    if (!Find(library, "ansilove_init", &calls.Init) ||
        !Find(library, "ansilove_error", &calls.Error) ||
        !Find(library, "ansilove_ansi", &calls.Ansi) ||
        !Find(library, "ansilove_clean", &calls.Clean)) {
        *error = std::string(LibraryName) + " lacks the calls this program uses";
        dlclose(library);
        return nullptr;
    }
    opened = true;
    return &calls;
}

}  // namespace

bool DrawAnsiWithAnsilove(std::string_view ansi, int columns, int cellWidth, std::string* png,
                          std::string* error) {
    const AnsiloveCalls* lib = Open(error);
    if (!lib) return false;
    ansilove_ctx ctx;
    ansilove_options options;
    if (lib->Init(&ctx, &options) != 0) {
        *error = "the picture library cannot start";
        return false;
    }
    options.columns = int16_t(columns);
    options.font = ANSILOVE_FONT_CP437;
    options.bits = uint8_t(cellWidth);
    // The library reads the buffer and never writes it; it takes no empty one.
    std::vector<uint8_t> bytes(ansi.begin(), ansi.end());
    if (bytes.empty()) bytes.push_back(' ');
    ctx.buffer = bytes.data();
    ctx.length = bytes.size();
    ctx.maplen = 0;
    bool drawn = lib->Ansi(&ctx, &options) == 0 && ctx.png.buffer && ctx.png.length > 0;
    if (drawn)
        png->assign(reinterpret_cast<const char*>(ctx.png.buffer), size_t(ctx.png.length));
    else
        *error = lib->Error(&ctx) ? lib->Error(&ctx) : "the picture could not be drawn";
    // The buffer is ours, not a mapping of the library's to undo.
    ctx.buffer = static_cast<uint8_t*>(MAP_FAILED);
    lib->Clean(&ctx);
    return drawn;
}
