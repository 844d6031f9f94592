// The harness's own screen: what a busy machine hands it in one read.
#include <gtest/gtest.h>

#include <string>

#include "testing/e2e.h"

namespace {

// More than 2 MiB in one read is what a loaded machine gives a test that
// waits for a long logon screen; one write of that size crashes libvterm.
TEST(VtScreen, TakesMoreThanTwoMebibytesAtOnce) {
    std::string bytes;
    while (bytes.size() < (3u << 20)) bytes += "\x1b[0;1;33mHello there \xe2\x95\x90\r\n";
    bytes += "\x1b[2J\x1b[Hlast";
    VtScreen screen;
    screen.Feed(bytes);
    EXPECT_EQ(screen.Row(1), "last");
}

}  // namespace
