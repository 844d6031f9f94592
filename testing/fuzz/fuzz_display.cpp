// A display file with "%" escapes, ANSI and anything else, to a caller.
#include <cstddef>
#include <cstdint>

#include "console/screen.h"
#include "kit/kit.h"
#include "testing/fakes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InstallRemoteCaller();
    SetWindow(1, 2, 80, 24);
    DisplayBytes(data, size);
    return 0;
}
