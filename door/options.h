// The door's command line: `tarnwick [OPTIONS] [DROPFILE]`, GNU style
// (`--name value` or `--name=value`, `--` ends the options). Parsing has no
// effect but filling DoorOptions; the start-up acts on it.
#pragma once

#include <cstdint>

#include "platform/line.h"

struct DoorOptions {
    LineEncoding Encoding = LineEncoding::Cp437;
    int IdleMinutes = 0;  // 0: no inactivity time-out
};

enum class OptionsResult : uint8_t { Run, Help, Version, Error };

// error receives a one-line reason (without the program's name) on Error.
OptionsResult ParseDoorOptions(int argc, char** argv, DoorOptions* options, char* error, int errorSize);

extern const char* const DoorUsage;
