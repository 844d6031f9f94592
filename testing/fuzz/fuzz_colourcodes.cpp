// Text with colour codes through the dual output, split anywhere.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/screen.h"
#include "kit/kit.h"
#include "testing/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallRemoteCaller();
    SetWindow(1, 2, 80, 24);
    // The first byte says where the text is cut in two prints.
    size_t cut = size ? data[0] % (size) : 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (size_t at = 1; at < size; at += 255) {
        std::string_view part = text.substr(at, 255);
        if (cut > at && cut < at + part.size()) {
            PrintString(part.substr(0, cut - at));
            PrintString(part.substr(cut - at));
        } else {
            PrintString(part);
        }
    }
    return 0;
}
