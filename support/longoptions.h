// Long options read the GNU way, one word at a time, for both programs'
// command lines: "--name value" or "--name=value", a flag as "--name"; "--"
// on its own ends the options. A word without "--" in front is an argument,
// for the caller to take or refuse.
#pragma once

#include <cstdint>

struct LongOption {
    const char* Name;
    bool TakesValue;
};

enum class WordStep : uint8_t { Option, Argument, EndOfOptions, Error };

struct CommandWord {
    WordStep Step = WordStep::Error;
    int Which = -1;               // the option's place in the table
    const char* Value = nullptr;  // the option's value, or the argument
};

// Reads the word at argv[*at], and for an option that takes a value the word
// after it when no "=" gave one; *at is left on the last word taken. On Error
// the reason is in error: "unknown option '--x'", "option '--x' needs a
// value", "option '--x' takes no value".
CommandWord ReadCommandWord(int argc, char** argv, int* at, const LongOption* options, int count,
                            char* error, int errorSize);
