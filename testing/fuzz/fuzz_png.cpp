// A message file of any bytes drawn as the picture form: a PNG whose size is
// the message's, or a reason, never a crash in the drawing library.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/picture.h"
#include "testing/fuzz/fuzz.h"

namespace {

uint32_t BigEndian(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint32_t(uint8_t(s[at + 3]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string png, why;
    if (!DrawMessagePicture(std::string_view(reinterpret_cast<const char*>(data), size), &png,
                            &why)) {
        Require(!why.empty());
        return 0;
    }
    Require(png.size() > 24 && png.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0);
    Require(BigEndian(png, 16) == 80 * 9);  // 80 columns of 9 pixels, whatever the text
    return 0;
}
