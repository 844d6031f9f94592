// tarnwick-setup's command line: with no option, the dialogue; with options,
// TARNWICK.CFG written without it, from a script, a package's post-install
// step or a container. Only the fields given change and every other byte of
// the record stays; a missing file is made. --print writes the record as
// "key = value" lines named as the options, which given back as options make
// the same record.
#pragma once

#include <cstdint>

#include "setup/configrecord.h"

struct SetupOptions {
    const char* Home = nullptr;  // the folder whose TARNWICK.CFG is meant
    const char* MessageFile = nullptr;
    const char* BbsName = nullptr;
    const char* DataBits = nullptr;
    const char* Parity = nullptr;
    const char* StopBits = nullptr;
    const char* LockedSpeed = nullptr;  // a rate, or "no"
    bool Print = false;
};

enum class SetupOptionsResult : uint8_t { Dialogue, Apply, Help, Version, Error };

// error receives a one-line reason on Error.
SetupOptionsResult ParseSetupOptions(int argc, char** argv, SetupOptions* options, char* error,
                                     int errorSize);

// Puts the fields given into record, after checking every one: false, with a
// reason, when one cannot be stored (then nothing is changed).
bool ApplySetupOptions(const SetupOptions& options, ConfigRecord* record, char* error,
                       int errorSize);

// The record of a missing TARNWICK.CFG: reserved bytes zero, 8 data bits, no
// parity, 1 stop bit, not locked, no texts.
ConfigRecord NewConfigRecord();

// The lines of --print, in UTF-8.
std::string PrintedConfig(const ConfigRecord& record);

extern const char* const SetupUsage;

// The whole program with options (Apply): exit 0 once the file is written
// (and printed), 1 for a command line or a value that cannot be used, a DOS
// error number for a file that cannot be read or written.
[[noreturn]] void RunSetupWithOptions(const SetupOptions& options);
