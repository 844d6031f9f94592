// The door's command line: `tarnwick [OPTIONS] [DROPFILE]`, GNU style
// (`--name value` or `--name=value`, `--` ends the options). Parsing has no
// effect but filling DoorOptions; the start-up acts on it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/line.h"
#include "records/archive.h"
#include "support/render.h"

// How long a notify command may run, unless told, and at most; the
// longest turn a caller may be given, in hours (a year).
constexpr int DefaultNotifySeconds = 30;
constexpr int MaxNotifySeconds = 3600;
constexpr int MaxLimitHours = 8760;

// How many --publish a command line may give.
constexpr int MaxPublished = 8;
// How many rows the table of modes (door/modes.h) may have.
constexpr int MaxDoorModes = 16;

// Every option but those that choose a mode (the table of modes,
// door/modes.h, holds those), in the order of the table of their names.
enum class DoorOption : uint8_t {
    Encoding,
    Input,
    Clear,
    Idle,
    Language,
    Home,
    Line,
    Console,
    Format,
    Log,
    Keep,
    Publish,
    FeedId,
    FeedUrl,
    PageUrl,
    MinutesAtLeast,
    Hold,
    Filter,
    Limit,
    Notify,
    NotifySeconds,
    Help,
    Version,
    Count
};

// An option as a bit of a set (DoorOptions::Given, a mode's Takes); the
// drop file, the command line's one argument, is the bit DropFileBit.
constexpr uint32_t OptionBit(DoorOption option) {
    return 1u << unsigned(option);
}
constexpr uint32_t DropFileBit = 1u << 31;
constexpr uint32_t AllOptions = (1u << unsigned(DoorOption::Count)) - 1;

struct DoorModeRow;

struct DoorOptions {
    int Mode = 0;  // the row of the table of modes (door/modes.h); 0: a call
    LineEncoding Encoding = LineEncoding::Cp437;
    LineEncoding Input =
        LineEncoding::Cp437;         // what the caller types (utf8 also with --encoding utf8)
    bool AnsiClear = false;          // --clear ansi (also with --encoding utf8)
    int IdleMinutes = 0;             // 0: no inactivity time-out
    const char* Language = nullptr;  // a language file of the caller's texts
    const char* DropFile = nullptr;  // a DOOR.SYS or DOOR32.SYS, or a folder with one
    const char* Home = nullptr;      // the door's folder: TARNWICK.CFG, MLOGON.ASC, RECALL.DAT
    const char* Line = nullptr;      // the caller's line, in the forms of TARNWICK_COM<n>
    const char* Console = nullptr;   // the sysop's screen, in the forms of TARNWICK_CONSOLE
    const char* ModeValue =
        nullptr;  // the value of the option that chose the mode (--render FILE, --restore ID)
    MessageFormat RenderFormat = MessageFormat::Ansi;  // --format, or utf8 from --encoding utf8
    const char* Log = nullptr;  // the call log: a path, "none", or nullptr for TARNWICK.LOG at home
    int Keep = DefaultKept;     // how many saved messages the archive keeps
    // --publish FORMAT:PATH, in the order given.
    const char* Published[MaxPublished] = {};
    int PublishedCount = 0;
    const char* FeedId = nullptr;   // the atom feed's tag: URI
    const char* FeedUrl = nullptr;  // where readers find the feed, an http(s) URL
    const char* PageUrl = nullptr;  // where they find the page
    int MinutesAtLeast = 0;         // the least minutes a call gets, whatever the drop file says
    bool Hold = false;              // a caller's save waits for the sysop
    const char* Filter = nullptr;   // the word list that holds a message for the sysop
    int LimitHours = 0;             // a caller's turn: hours between one caller's messages; 0: none
    const char* Notify = nullptr;   // the command run on every change, as words to split
    int NotifySeconds = DefaultNotifySeconds;  // how long it may run before it is ended
    // Which options the words gave (OptionBit), and which modes' options
    // (a bit for each row of the table of modes).
    uint32_t Given = 0;
    uint32_t ModesGiven = 0;
    const char* ModeValues[MaxDoorModes] = {};  // each mode's option's value, where given
    bool Gave(DoorOption option) const { return Given & OptionBit(option); }
};

enum class OptionsResult : uint8_t { Run, Help, Version, Error };

// error receives a one-line reason (without the program's name) on Error.
OptionsResult ParseDoorOptions(int argc, char** argv, DoorOptions* options, char* error,
                               int errorSize);
// One option set from its value (nullptr for a flag) as the command line
// sets it; false, with the reason, for a value it does not take. value must
// live as long as options.
bool SetDoorOption(DoorOption option, const char* value, DoorOptions* options, char* error,
                   int errorSize);
// The option of a long name ("idle"); false for none.
bool FindDoorOption(const char* name, DoorOption* option);
// The line's coding the options ask for: UTF-8 out, UTF-8 in, the ANSI
// clear (each implied by --encoding utf8).
LineCoding LineCodingOf(const DoorOptions& options);
// Of a command line that could not be used: the values of --home, --log and
// --line wherever they stand, so that the reason can go where they say.
void SalvageDoorOptions(int argc, char** argv, DoorOptions* options);

// --help's text.
std::string DoorUsage();
