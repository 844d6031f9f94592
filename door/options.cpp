#include "door/options.h"

#include "platform/decimal.h"
#include "support/longoptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* const DoorUsage =
    "Usage: tarnwick [OPTIONS] [DROPFILE]\n"
    "       tarnwick --show [OPTIONS] [DROPFILE]\n"
    "       tarnwick --render FILE [--format FORMAT] [--encoding cp437|utf8]\n"
    "       tarnwick --check [--home DIR] [--line SPEC] [DROPFILE]\n"
    "       tarnwick --list | --remove | --restore ID [--home DIR] [--publish ...]\n"
    "A message for the next caller: shows MLOGON.ASC, asks the caller to leave a\n"
    "message and saves it where the BBS shows it to the next caller.\n"
    "\n"
    "DROPFILE is a DOOR.SYS, DOOR32.SYS or DORINFOn.DEF, or a folder that holds\n"
    "one (DOOR32.SYS first, then DOOR.SYS, DORINFO1.DEF, the lowest DORINFOn.DEF);\n"
    "without it, DOOR.SYS in the working folder.\n"
    "\n"
    "  --home DIR              the door's folder, with TARNWICK.CFG, MLOGON.ASC,\n"
    "                          RECALL.DAT, TARNWICK.LOG and archive/ (default: the\n"
    "                          working folder)\n"
    "  --line SPEC             the caller's line: stdio, fd:N, telnet:N,\n"
    "                          telnet-passive:N, tcp:HOST:PORT or a device path;\n"
    "                          wins over DOOR32.SYS and TARNWICK_COM<n>, and makes\n"
    "                          the call remote whatever the drop file says\n"
    "  --console SPEC          the sysop's screen: a terminal device, unix:PATH or\n"
    "                          none (as TARNWICK_CONSOLE)\n"
    "  --encoding cp437|utf8   what the caller's terminal speaks (default cp437);\n"
    "                          utf8 translates output and decodes typed text\n"
    "  --input cp437|utf8      what the caller types, where the board converts the\n"
    "                          door's output itself (utf8 also with --encoding utf8)\n"
    "  --clear ff|ansi         the caller's screen cleared by a form feed (default)\n"
    "                          or ESC[H ESC[2J (also with --encoding utf8)\n"
    "  --idle MINUTES          end the call after MINUTES without a key from the\n"
    "                          caller, with a warning a minute before (default 0:\n"
    "                          never)\n"
    "  --log FILE|none         the call log (default TARNWICK.LOG in --home)\n"
    "  --keep N                how many saved messages archive/ keeps (default 100)\n"
    "  --publish FORMAT:PATH   write the message to PATH after every save, removal\n"
    "                          and restore; FORMAT ansi, utf8, text, html or png;\n"
    "                          up to 8 times\n"
    "  --show                  show the saved message to the caller (a logon step),\n"
    "                          then end with 0; --log, --keep, --publish are ignored\n"
    "  --check                 look the door's folder (and the drop file) over: one\n"
    "                          line per check, ok, warn or FAIL; exit 1 on a FAIL\n"
    "  --render FILE           write the message file FILE to standard output in\n"
    "                          --format (default ansi; utf8 with --encoding utf8)\n"
    "  --list                  the archived messages, newest first; * the current\n"
    "  --remove                take the current message down (the archive keeps it)\n"
    "  --restore ID            make the archived message ID current again\n"
    "  --help                  this text\n"
    "  --version               the program's version\n"
    "\n"
    "The options the same for every node (--idle, --encoding, --input, --clear,\n"
    "--log, --keep, --publish) may stand in TARNWICK.INI in the door's folder, as\n"
    "name = value lines; TARNWICK_OPTIONS holds options put in front of the\n"
    "command line's words.\n"
    "\n"
    "Exit codes: 0 ordinary end, 1 the caller's line or the command line cannot be\n"
    "used, 3 the sysop ended the call, 10 carrier lost, time used up or idle too\n"
    "long; a failed file operation ends with its DOS error number.\n";

namespace {

// In the order of DoorOption.
const LongOption Options[] = {
    {"encoding", true},
    {"input", true},
    {"clear", true},
    {"idle", true},
    {"home", true},
    {"line", true},
    {"console", true},
    {"show", false},
    {"render", true},
    {"format", true},
    {"check", false},
    {"log", true},
    {"keep", true},
    {"publish", true},
    {"list", false},
    {"remove", false},
    {"restore", true},
    {"help", false},
    {"version", false},
};
static_assert(sizeof Options / sizeof Options[0] == size_t(DoorOption::Count));

constexpr long MaxIdleMinutes = 1440;  // a day

bool ParseMinutes(const char* text, int* out) {
    long value = 0;
    if (!ParseDecimal(text, MaxIdleMinutes, &value)) return false;
    *out = int(value);
    return true;
}

// FORMAT:PATH with a format of support/render.h and a path.
bool ValidPublish(const char* value) {
    const char* colon = std::strchr(value, ':');
    MessageFormat format;
    return colon && colon[1] && ParseMessageFormat(std::string_view(value, size_t(colon - value)), &format);
}

bool ParseEncoding(const char* value, LineEncoding* out) {
    if (std::strcmp(value, "cp437") == 0)
        *out = LineEncoding::Cp437;
    else if (std::strcmp(value, "utf8") == 0 || std::strcmp(value, "utf-8") == 0)
        *out = LineEncoding::Utf8;
    else
        return false;
    return true;
}

}  // namespace

bool FindDoorOption(const char* name, DoorOption* option) {
    for (size_t i = 0; i < size_t(DoorOption::Count); ++i) {
        if (std::strcmp(Options[i].Name, name) != 0) continue;
        *option = DoorOption(i);
        return true;
    }
    return false;
}

bool SetDoorOption(DoorOption option, const char* value, DoorOptions* options, char* error, int errorSize) {
    auto fail = [&](const char* format, const char* what) {
        std::snprintf(error, size_t(errorSize), format, what);
        return false;
    };
    options->Given |= 1u << unsigned(option);
    switch (option) {
        case DoorOption::Encoding:
            if (!ParseEncoding(value, &options->Encoding)) return fail("--encoding is cp437 or utf8, not '%s'", value);
            break;
        case DoorOption::Input:
            if (!ParseEncoding(value, &options->Input)) return fail("--input is cp437 or utf8, not '%s'", value);
            break;
        case DoorOption::Clear:
            if (std::strcmp(value, "ff") != 0 && std::strcmp(value, "ansi") != 0)
                return fail("--clear is ff or ansi, not '%s'", value);
            options->AnsiClear = std::strcmp(value, "ansi") == 0;
            break;
        case DoorOption::Idle:
            if (!ParseMinutes(value, &options->IdleMinutes))
                return fail("--idle takes whole minutes from 0 to 1440, not '%s'", value);
            break;
        case DoorOption::Home: options->Home = value; break;
        case DoorOption::Line:
            if (!*value) return fail("--line needs a line, not '%s'", value);
            options->Line = value;
            break;
        case DoorOption::Console: options->Console = value; break;
        case DoorOption::Show: options->Show = true; break;
        case DoorOption::Render: options->Render = value; break;
        case DoorOption::Format:
            if (!ParseMessageFormat(value, &options->RenderFormat))
                return fail("--format is ansi, utf8, text, html or png, not '%s'", value);
            options->FormatGiven = true;
            break;
        case DoorOption::Check: options->Check = true; break;
        case DoorOption::Log:
            if (!*value) return fail("--log needs a file or none, not '%s'", value);
            options->Log = value;
            break;
        case DoorOption::Keep: {
            long kept = 0;
            if (!ParseDecimal(value, MaxKept, &kept))
                return fail("--keep takes a number of messages from 0 to 100000, not '%s'", value);
            options->Keep = int(kept);
            break;
        }
        case DoorOption::Publish:
            if (!ValidPublish(value))
                return fail("--publish takes FORMAT:PATH, FORMAT one of ansi, utf8, text, html, png, not '%s'", value);
            if (options->PublishedCount == MaxPublished) return fail("%s", "--publish is given at most 8 times");
            options->Published[options->PublishedCount++] = value;
            break;
        case DoorOption::List: options->List = true; break;
        case DoorOption::Remove: options->Remove = true; break;
        case DoorOption::Restore:
            if (!*value) return fail("--restore needs an id from --list, not '%s'", value);
            options->Restore = value;
            break;
        case DoorOption::Help:
        case DoorOption::Version:
        case DoorOption::Count: break;
    }
    return true;
}

LineCoding LineCodingOf(const DoorOptions& options) {
    bool utf8 = options.Encoding == LineEncoding::Utf8;
    return LineCoding{utf8, utf8 || options.Input == LineEncoding::Utf8, utf8 || options.AnsiClear};
}

void SalvageDoorOptions(int argc, char** argv, DoorOptions* options) {
    *options = DoorOptions{};
    struct Wanted {
        const char* Name;
        const char** Value;
    } wanted[] = {{"--home", &options->Home}, {"--log", &options->Log}, {"--line", &options->Line}};
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        for (const Wanted& w : wanted) {
            size_t n = std::strlen(w.Name);
            if (std::strcmp(argv[i], w.Name) == 0 && i + 1 < argc && argv[i + 1][0])
                *w.Value = argv[i + 1];
            else if (std::strncmp(argv[i], w.Name, n) == 0 && argv[i][n] == '=' && argv[i][n + 1])
                *w.Value = argv[i] + n + 1;
        }
    }
}

OptionsResult ParseDoorOptions(int argc, char** argv, DoorOptions* options, char* error, int errorSize) {
    *options = DoorOptions{};
    auto fail = [&](const char* format, const char* what) {
        std::snprintf(error, size_t(errorSize), format, what);
        return OptionsResult::Error;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        CommandWord word;
        if (optionsEnded) {
            word.Step = WordStep::Argument;
            word.Value = arg;
        } else {
            // "-L" is no drop file: a word that begins with a dash is an option.
            if (arg[0] == '-' && arg[1] != '\0' && arg[1] != '-') return fail("unknown option '%s'", arg);
            word = ReadCommandWord(argc, argv, &i, Options, int(sizeof Options / sizeof Options[0]), error, errorSize);
        }
        if (word.Step == WordStep::Error) return OptionsResult::Error;
        if (word.Step == WordStep::EndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (word.Step == WordStep::Argument) {
            // The drop file: one, after the options or among them.
            if (options->DropFile) return fail("unexpected argument '%s'", arg);
            options->DropFile = arg;
            continue;
        }
        DoorOption which = DoorOption(word.Which);
        if (which == DoorOption::Help) return OptionsResult::Help;
        if (which == DoorOption::Version) return OptionsResult::Version;
        if (!SetDoorOption(which, word.Value, options, error, errorSize)) return OptionsResult::Error;
    }
    int commands = options->List + options->Remove + (options->Restore != nullptr);
    if (commands > 1) return fail("%s", "--list, --remove and --restore are one at a time");
    if (commands && (options->Show || options->Render || options->Check || options->DropFile || options->Line))
        return fail("%s", "--list, --remove and --restore take --home, --log and --publish, no call");
    if (options->List && options->PublishedCount) return fail("%s", "--list publishes nothing");
    if (options->Check && (options->Show || options->Render))
        return fail("%s", "--check takes --home, --line and a drop file, nothing else");
    if (options->Render && (options->Show || options->DropFile))
        return fail("%s", "--render takes a message file, --format and --encoding, nothing else");
    if (options->FormatGiven && !options->Render) return fail("%s", "--format goes with --render");
    if (options->Render && !options->FormatGiven && options->Encoding == LineEncoding::Utf8)
        options->RenderFormat = MessageFormat::Utf8;
    return OptionsResult::Run;
}
