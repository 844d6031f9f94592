// The door's modes as one table, as a build tool's or a version control
// system's commands are: a call, its logon step (--show), --render,
// --check, the sysop's --list, --remove and --restore, and --texts. A row
// holds all of a mode: the option that chooses it, what else it takes and
// what it says of the rest, its lines of --help, how it starts, and the
// function that runs it and returns the run's exit code. DoorMain reads the
// options (door/options.h parses them against this table), dispatches on
// the row they chose and ends the program once. A new mode is one row and
// its function; nothing else asks which mode runs.
#pragma once

#include <cstdint>

#include "door/options.h"

// How a mode starts: which of a run's steps it takes.
enum ModeTrait : uint8_t {
    ModeReadsIni = 1,       // TARNWICK.INI's options under the command line's
    ModeKeepsRecords = 2,   // a call's records: the log and the forms of its change
    ModeLogsItsEnd = 4,     // the log gets its line
    ModeLogsABadStart = 8,  // a TARNWICK.INI that cannot be used is logged
};

struct DoorModeRow {
    const char* Name;        // the option that chooses it ("show"); nullptr: a call, chosen by none
    const char* ValueName;   // what that option takes ("FILE"); nullptr: a flag
    const char* EmptyValue;  // the reason for an empty value, with %s; nullptr: any value serves
    int Precedence;          // of two modes' options given, the lower is the run's
    uint32_t Takes;          // the options it takes (OptionBit), and DropFileBit
    const char* Refusal;     // what it says of anything else
    const char* Group;       // what it says of another mode of its group (nullptr: the refusal)
    DoorOption Refused;      // one option that it refuses in words of its own (Count: none)...
    const char* RefusedText;  // ...these
    const char* Synopsis;     // its line of --help's synopsis (empty: the line above covers it)
    const char* Help;         // its lines among --help's options ("{file-forms}": the file's forms)
    uint8_t Traits;           // ModeTrait
    int (*Run)(const DoorOptions& options);
};

// The rows; the first is a call's.
const DoorModeRow* DoorModeRows(int* count);
// The row the options chose.
const DoorModeRow& ModeOf(const DoorOptions& options);
inline bool ModeHas(const DoorOptions& options, ModeTrait trait) {
    return (ModeOf(options).Traits & trait) != 0;
}

// Parses the command line (a usage error, --help or --version ends here)
// and runs the mode it chooses.
[[noreturn]] void DoorMain(int argc, char** argv);
