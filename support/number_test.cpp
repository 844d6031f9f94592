#include "support/number.h"

#include <gtest/gtest.h>

namespace {

TEST(WholeNumbers, DecimalAndHexadecimalWithin32Bits) {
    struct Case {
        const char* Word;
        bool Ok;
        long Value;
    } cases[] = {
        {"2400", true, 2400},
        {"+38400", true, 38400},
        {"-1", true, -1},
        {"$960", true, 2400},
        {"$ffffffff", true, -1},
        {"abc", false, 0},
        {"24x", false, 0},
        {"", false, 0},
        {"$", false, 0},
        {"4294967296", false, 0},
        {"2147483647", true, 2147483647},
    };
    for (const auto& c : cases) {
        int32_t v = 0;
        EXPECT_EQ(ParseWholeNumber(c.Word, &v), c.Ok) << c.Word;
        if (c.Ok) {
            EXPECT_EQ(v, c.Value) << c.Word;
        }
    }
}

}  // namespace
