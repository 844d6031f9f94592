// A configured path of any bytes, as TARNWICK.CFG may hold one: a drive
// letter is mapped to its TARNWICK_DRIVE_<letter> folder or refused, and a
// path always comes back (the resolution never fails but for a drive with
// no folder).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dosfile.h"
#include "testing/fuzz/fuzz.h"

namespace {

// A scratch folder with a few names in it, as the C: drive.
const std::string& Drive() {
    static std::string folder = [] {
        char templ[] = "/tmp/tarnwick-fuzz-drive-XXXXXX";
        static std::string made = mkdtemp(templ);
        std::atexit([] { std::filesystem::remove_all(made); });
        for (const char* name : {"/BBS", "/BBS/TEXT", "/bbs2"}) mkdir((made + name).c_str(), 0700);
        setenv("TARNWICK_DRIVE_C", made.c_str(), 1);
        unsetenv("TARNWICK_DRIVE_D");
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& drive = Drive();
    std::string configured(reinterpret_cast<const char*>(data), size);
    configured = configured.substr(0, configured.find('\0'));
    std::string path;
    int err = ResolveDosPath(configured, &path);
    bool lettered = configured.size() >= 2 && configured[1] == ':' &&
                    std::isalpha(static_cast<unsigned char>(configured[0]));
    char letter = lettered ? char(std::toupper(static_cast<unsigned char>(configured[0]))) : 0;
    if (letter && letter != 'C') {
        Require(err == DosPathNotFound);
        return 0;
    }
    Require(err == DosOk && !path.empty());
    if (letter == 'C') Require(path.compare(0, drive.size(), drive) == 0);
    Require(path.find('\\') == std::string::npos);
    return 0;
}
