#include "platform/picturelib.h"

#include <dlfcn.h>

namespace {

constexpr const char* LibraryName = "libansilove.so.1";

template <typename F>
bool Find(void* library, const char* name, F* out) {
    *out = reinterpret_cast<F>(dlsym(library, name));
    return *out != nullptr;
}

}  // namespace

const AnsiloveCalls* OpenAnsilove(std::string* error) {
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
    if (!Find(library, "ansilove_init", &calls.Init) || !Find(library, "ansilove_error", &calls.Error) ||
        !Find(library, "ansilove_ansi", &calls.Ansi) || !Find(library, "ansilove_clean", &calls.Clean)) {
        *error = std::string(LibraryName) + " lacks the calls this program uses";
        dlclose(library);
        return nullptr;
    }
    opened = true;
    return &calls;
}
