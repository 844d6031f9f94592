#include "support/longoptions.h"

#include <cstdio>
#include <cstring>

CommandWord ReadCommandWord(int argc, char** argv, int* at, const LongOption* options, int count,
                            char* error, int errorSize) {
    CommandWord word;
    const char* arg = argv[*at];
    auto fail = [&](const char* format, const char* what) {
        std::snprintf(error, size_t(errorSize), format, what);
        word.Step = WordStep::Error;
        return word;
    };
    if (std::strcmp(arg, "--") == 0) {
        word.Step = WordStep::EndOfOptions;
        return word;
    }
    if (std::strncmp(arg, "--", 2) != 0) {
        word.Step = WordStep::Argument;
        word.Value = arg;
        return word;
    }
    const char* name = arg + 2;
    const char* equals = std::strchr(name, '=');
    size_t length = equals ? size_t(equals - name) : std::strlen(name);
    for (int i = 0; i < count && word.Which < 0; ++i)
        if (std::strlen(options[i].Name) == length &&
            std::strncmp(options[i].Name, name, length) == 0)
            word.Which = i;
    if (word.Which < 0) return fail("unknown option '%s'", arg);
    if (!options[word.Which].TakesValue) {
        if (equals) return fail("option '--%s' takes no value", options[word.Which].Name);
    } else if (equals) {
        word.Value = equals + 1;
    } else if (*at + 1 < argc) {
        word.Value = argv[++*at];
    } else {
        return fail("option '%s' needs a value", arg);
    }
    word.Step = WordStep::Option;
    return word;
}
