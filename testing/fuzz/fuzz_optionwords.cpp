// TARNWICK_OPTIONS of any bytes: refused with a reason, or words that,
// each put back in single quotes, split into the same words again; nothing
// in it is run or expanded.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/optionwords.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words;
    std::string error;
    if (!SplitOptionWords(text, &words, &error)) {
        Require(!error.empty());
        return 0;
    }
    std::string quoted;
    for (const std::string& w : words) {
        quoted += " '";
        for (char c : w) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    std::vector<std::string> again;
    Require(SplitOptionWords(quoted, &again, &error));
    Require(again == words);
    return 0;
}
