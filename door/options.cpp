#include "door/options.h"

#include "platform/decimal.h"
#include "records/publish.h"
#include "support/longoptions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// In the order of DoorOption.
const LongOption Options[] = {
    {"encoding", true}, {"input", true},   {"clear", true},   {"idle", true},    {"language", true},
    {"home", true},     {"line", true},    {"console", true}, {"show", false},   {"render", true},
    {"format", true},   {"check", false},  {"log", true},     {"keep", true},    {"publish", true},
    {"feed-id", true},  {"list", false},   {"remove", false}, {"restore", true}, {"texts", false},
    {"help", false},    {"version", false},
};
static_assert(sizeof Options / sizeof Options[0] == size_t(DoorOption::Count));

// Which options each mode takes: a bit for each option, and one for the
// drop file, the command line's one argument.
constexpr uint32_t Bit(DoorOption option) { return 1u << unsigned(option); }
constexpr uint32_t DropFileBit = 1u << 31;
constexpr uint32_t AllOptions = (1u << unsigned(DoorOption::Count)) - 1;
constexpr uint32_t ModeOptions = Bit(DoorOption::Show) | Bit(DoorOption::Render) | Bit(DoorOption::Check) |
                                 Bit(DoorOption::List) | Bit(DoorOption::Remove) | Bit(DoorOption::Restore) |
                                 Bit(DoorOption::Texts);
constexpr uint32_t SysopCommands = Bit(DoorOption::List) | Bit(DoorOption::Remove) | Bit(DoorOption::Restore);

// A mode, the option that chooses it, what it takes besides, and what it
// says of anything else. Where two options that choose a mode are given, the
// mode first in this table is the run's.
struct ModeRule {
    DoorMode Mode;
    DoorOption Chooses;  // Count: nothing (a call)
    uint32_t Takes;
    const char* Refusal;
};
const ModeRule ModeRules[] = {
    {DoorMode::List, DoorOption::List,
     AllOptions & ~ModeOptions & ~Bit(DoorOption::Line) & ~Bit(DoorOption::Format) & ~Bit(DoorOption::Publish),
     "--list, --remove and --restore take --home, --log and --publish, no call"},
    {DoorMode::Remove, DoorOption::Remove, AllOptions & ~ModeOptions & ~Bit(DoorOption::Line) & ~Bit(DoorOption::Format),
     "--list, --remove and --restore take --home, --log and --publish, no call"},
    {DoorMode::Restore, DoorOption::Restore,
     AllOptions & ~ModeOptions & ~Bit(DoorOption::Line) & ~Bit(DoorOption::Format),
     "--list, --remove and --restore take --home, --log and --publish, no call"},
    {DoorMode::Texts, DoorOption::Texts, Bit(DoorOption::Language) | Bit(DoorOption::Home),
     "--texts takes --language and --home, nothing else"},
    {DoorMode::Check, DoorOption::Check, (AllOptions & ~ModeOptions & ~Bit(DoorOption::Format)) | DropFileBit,
     "--check takes --home, --line and a drop file, nothing else"},
    {DoorMode::Render, DoorOption::Render, AllOptions & ~ModeOptions,
     "--render takes a message file, --format and --encoding, nothing else"},
    {DoorMode::Show, DoorOption::Show, (AllOptions & ~ModeOptions & ~Bit(DoorOption::Format)) | DropFileBit,
     "--show is a call's logon step, and takes what a call takes"},
    {DoorMode::Call, DoorOption::Count, (AllOptions & ~ModeOptions & ~Bit(DoorOption::Format)) | DropFileBit, ""},
};

// What a mode says of one option it does not take, where that is more to
// the point than what it says of all.
struct Refusal {
    uint32_t Modes;  // bit 1 << DoorMode
    uint32_t Options;
    const char* Text;
};
constexpr uint32_t Mode(DoorMode mode) { return 1u << unsigned(mode); }
constexpr uint32_t SysopModes = Mode(DoorMode::List) | Mode(DoorMode::Remove) | Mode(DoorMode::Restore);
const Refusal Refusals[] = {
    {SysopModes, SysopCommands, "--list, --remove and --restore are one at a time"},
    {Mode(DoorMode::List), Bit(DoorOption::Publish), "--list publishes nothing"},
    {~Mode(DoorMode::Render), Bit(DoorOption::Format), "--format goes with --render"},
};

const char* RefusalOf(const ModeRule& rule, uint32_t option) {
    for (const Refusal& r : Refusals)
        if ((r.Modes & Mode(rule.Mode)) && (r.Options & option)) return r.Text;
    return rule.Refusal;
}

constexpr long MaxIdleMinutes = 1440;  // a day

bool ParseMinutes(const char* text, int* out) {
    long value = 0;
    if (!ParseDecimal(text, MaxIdleMinutes, &value)) return false;
    *out = int(value);
    return true;
}

// FORMAT:PATH with a format of support/render.h and a path.
bool ValidPublish(const char* value) {
    PublishTarget target;
    return ParsePublishTarget(value, &target);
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
        case DoorOption::Language:
            if (!*value) return fail("--language needs a file, not '%s'", value);
            options->Language = value;
            break;
        case DoorOption::FeedId:
            if (std::strncmp(value, "tag:", 4) != 0 || !std::strchr(value + 4, ',') || !std::strchr(value + 4, ':'))
                return fail("--feed-id is a tag: URI such as tag:example.org,2026:bbs, not '%s'", value);
            options->FeedId = value;
            break;
        case DoorOption::Home: options->Home = value; break;
        case DoorOption::Line:
            if (!*value) return fail("--line needs a line, not '%s'", value);
            options->Line = value;
            break;
        case DoorOption::Console: options->Console = value; break;
        case DoorOption::Render: options->Render = value; break;
        case DoorOption::Format:
            if (!ParseMessageFormat(value, &options->RenderFormat) || !FormOfTheFile(options->RenderFormat))
                return fail(("--format is " + MessageFormatNames(true) + ", not '%s'").c_str(), value);
            break;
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
                return fail(("--publish takes FORMAT:PATH, FORMAT one of " + MessageFormatNames(false) + ", not '%s'").c_str(),
                            value);
            if (options->PublishedCount == MaxPublished) return fail("%s", "--publish is given at most 8 times");
            options->Published[options->PublishedCount++] = value;
            break;
        case DoorOption::Restore:
            if (!*value) return fail("--restore needs an id from --list, not '%s'", value);
            options->Restore = value;
            break;
        case DoorOption::Show:
        case DoorOption::Check:
        case DoorOption::List:
        case DoorOption::Remove:
        case DoorOption::Texts:
        case DoorOption::Help:
        case DoorOption::Version:
        case DoorOption::Count: break;  // a flag: that it was given is all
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
    // The run's mode, and what it does not take.
    uint32_t given = options->Given | (options->DropFile ? DropFileBit : 0);
    const ModeRule* rule = &ModeRules[sizeof ModeRules / sizeof ModeRules[0] - 1];
    for (const ModeRule& r : ModeRules) {
        if (r.Chooses == DoorOption::Count || !options->Gave(r.Chooses)) continue;
        rule = &r;
        break;
    }
    options->Mode = rule->Mode;
    uint32_t others = given & ~(rule->Chooses == DoorOption::Count ? 0u : Bit(rule->Chooses));
    for (uint32_t bit = 1; bit; bit <<= 1)
        if ((others & bit) && !(rule->Takes & bit)) return fail("%s", RefusalOf(*rule, bit));
    if (options->Mode == DoorMode::Render && !options->Gave(DoorOption::Format) &&
        options->Encoding == LineEncoding::Utf8)
        options->RenderFormat = MessageFormat::Utf8;
    return OptionsResult::Run;
}
