#include "door/options.h"

#include "door/modes.h"
#include "platform/decimal.h"
#include "records/publish.h"
#include "support/longoptions.h"
#include "support/optionwords.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// In the order of DoorOption.
const LongOption Options[] = {
    {"encoding", true},       {"input", true},    {"clear", true},    {"idle", true},
    {"language", true},       {"home", true},     {"line", true},     {"console", true},
    {"format", true},         {"log", true},      {"keep", true},     {"publish", true},
    {"feed-id", true},        {"feed-url", true}, {"page-url", true}, {"minutes-at-least", true},
    {"hold", false},          {"filter", true},   {"limit", true},    {"notify", true},
    {"notify-seconds", true}, {"help", false},    {"version", false},
};
static_assert(sizeof Options / sizeof Options[0] == size_t(DoorOption::Count));

constexpr int OptionCount = int(DoorOption::Count);
constexpr int MaxModes = MaxDoorModes;

// What an option says where the run's mode does not take it, whatever the
// mode: more to the point than what the mode says of all.
struct OptionRefusal {
    DoorOption Option;
    const char* Text;
};
const OptionRefusal OptionRefusals[] = {
    {DoorOption::Format, "--format goes with --render"},
};

// What the chosen mode says of one word it does not take: another mode's
// option (bit OptionCount + its row), an option, or the drop file.
const char* RefusalOf(const DoorModeRow* rows, const DoorModeRow& mode, int bit) {
    if (bit >= OptionCount && bit < OptionCount + MaxModes) {
        const DoorModeRow& other = rows[bit - OptionCount];
        if (mode.Group && other.Group == mode.Group) return mode.Group;
        return mode.Refusal;
    }
    if (bit < OptionCount && DoorOption(bit) == mode.Refused) return mode.RefusedText;
    for (const OptionRefusal& r : OptionRefusals)
        if (bit < OptionCount && DoorOption(bit) == r.Option) return r.Text;
    return mode.Refusal;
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

bool SetDoorOption(DoorOption option, const char* value, DoorOptions* options, char* error,
                   int errorSize) {
    auto fail = [&](const char* format, const char* what) {
        std::snprintf(error, size_t(errorSize), format, what);
        return false;
    };
    options->Given |= 1u << unsigned(option);
    switch (option) {
        case DoorOption::Encoding:
            if (!ParseEncoding(value, &options->Encoding))
                return fail("--encoding is cp437 or utf8, not '%s'", value);
            break;
        case DoorOption::Input:
            if (!ParseEncoding(value, &options->Input))
                return fail("--input is cp437 or utf8, not '%s'", value);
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
            if (std::strncmp(value, "tag:", 4) != 0 || !std::strchr(value + 4, ',') ||
                !std::strchr(value + 4, ':'))
                return fail("--feed-id is a tag: URI such as tag:example.org,2026:bbs, not '%s'",
                            value);
            options->FeedId = value;
            break;
        case DoorOption::Filter:
            if (!*value) return fail("--filter needs a file, not '%s'", value);
            options->Filter = value;
            break;
        case DoorOption::Hold:
            // A flag on the command line; yes or no in TARNWICK.INI.
            if (value && std::strcmp(value, "yes") != 0 && std::strcmp(value, "no") != 0)
                return fail("hold is yes or no, not '%s'", value);
            options->Hold = !value || std::strcmp(value, "yes") == 0;
            break;
        case DoorOption::Limit: {
            long hours = 0;
            if (!ParseDecimal(value, MaxLimitHours, &hours))
                return fail("--limit takes whole hours from 0 to 8760, not '%s'", value);
            options->LimitHours = int(hours);
            break;
        }
        case DoorOption::Notify: {
            // Split as TARNWICK_OPTIONS is, when it runs; here only whether it can be.
            std::vector<std::string> words;
            std::string why;
            if (!SplitOptionWords(value, &words, &why) || words.empty())
                return fail("--notify needs a command, not '%s'", value);
            options->Notify = value;
            break;
        }
        case DoorOption::NotifySeconds: {
            long seconds = 0;
            if (!ParseDecimal(value, MaxNotifySeconds, &seconds) || seconds == 0)
                return fail("--notify-seconds takes whole seconds from 1 to 3600, not '%s'", value);
            options->NotifySeconds = int(seconds);
            break;
        }
        case DoorOption::MinutesAtLeast:
            if (!ParseMinutes(value, &options->MinutesAtLeast))
                return fail("--minutes-at-least takes whole minutes from 0 to 1440, not '%s'",
                            value);
            break;
        case DoorOption::FeedUrl:
        case DoorOption::PageUrl:
            if (std::strncmp(value, "http://", 7) != 0 && std::strncmp(value, "https://", 8) != 0)
                return fail(option == DoorOption::FeedUrl
                                ? "--feed-url is an http:// or https:// URL, not '%s'"
                                : "--page-url is an http:// or https:// URL, not '%s'",
                            value);
            (option == DoorOption::FeedUrl ? options->FeedUrl : options->PageUrl) = value;
            break;
        case DoorOption::Home: options->Home = value; break;
        case DoorOption::Line:
            if (!*value) return fail("--line needs a line, not '%s'", value);
            options->Line = value;
            break;
        case DoorOption::Console: options->Console = value; break;
        case DoorOption::Format:
            if (!ParseMessageFormat(value, &options->RenderFormat) ||
                !FormOfTheFile(options->RenderFormat))
                return fail(("--format is " + MessageFormatNames(true) + ", not '%s'").c_str(),
                            value);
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
                return fail(("--publish takes FORMAT:PATH, FORMAT one of " +
                             MessageFormatNames(false) + ", not '%s'")
                                .c_str(),
                            value);
            if (options->PublishedCount == MaxPublished)
                return fail("%s", "--publish is given at most 8 times");
            options->Published[options->PublishedCount++] = value;
            break;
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

OptionsResult ParseDoorOptions(int argc, char** argv, DoorOptions* options, char* error,
                               int errorSize) {
    *options = DoorOptions{};
    auto fail = [&](const char* format, const char* what) {
        std::snprintf(error, size_t(errorSize), format, what);
        return OptionsResult::Error;
    };
    // The words known: every option, then the option of each mode that has one.
    int modeCount = 0;
    const DoorModeRow* modes = DoorModeRows(&modeCount);
    LongOption words[OptionCount + MaxModes];
    int wordModes[OptionCount + MaxModes];
    int known = 0;
    for (const LongOption& o : Options) wordModes[known] = -1, words[known++] = o;
    for (int m = 0; m < modeCount && known < OptionCount + MaxModes; ++m)
        if (modes[m].Name)
            wordModes[known] = m, words[known++] = {modes[m].Name, modes[m].ValueName != nullptr};
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        CommandWord word;
        if (optionsEnded) {
            word.Step = WordStep::Argument;
            word.Value = arg;
        } else {
            // -h is the help, as every Linux program has it; any other "-L"
            // is no drop file: a word that begins with a dash is an option.
            if (std::strcmp(arg, "-h") == 0) return OptionsResult::Help;
            if (arg[0] == '-' && arg[1] != '\0' && arg[1] != '-')
                return fail("unknown option '%s'", arg);
            word = ReadCommandWord(argc, argv, &i, words, known, error, errorSize);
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
        if (int m = wordModes[word.Which]; m >= 0) {
            // A mode's option: its value, where it takes one, is the mode's.
            const DoorModeRow& mode = modes[m];
            if (mode.ValueName && mode.EmptyValue && !*word.Value)
                return fail(mode.EmptyValue, word.Value);
            options->ModesGiven |= 1u << unsigned(m);
            if (mode.ValueName) options->ModeValues[m] = word.Value;
            continue;
        }
        DoorOption which = DoorOption(word.Which);
        if (which == DoorOption::Help) return OptionsResult::Help;
        if (which == DoorOption::Version) return OptionsResult::Version;
        if (!SetDoorOption(which, word.Value, options, error, errorSize))
            return OptionsResult::Error;
    }
    // The run's mode: of the modes' options given, the one of the lowest
    // precedence; else a call. Then what it does not take.
    for (int m = 0; m < modeCount; ++m) {
        if (!(options->ModesGiven & (1u << unsigned(m)))) continue;
        if (options->Mode == 0 || modes[m].Precedence < modes[options->Mode].Precedence)
            options->Mode = m;
    }
    const DoorModeRow& mode = modes[options->Mode];
    options->ModeValue = options->ModeValues[options->Mode];
    uint64_t others =
        uint64_t(options->Given) |
        (uint64_t(options->ModesGiven & ~(1u << unsigned(options->Mode))) << OptionCount);
    uint64_t takes = uint64_t(mode.Takes & ~DropFileBit);
    for (int bit = 0; bit < OptionCount + MaxModes; ++bit)
        if ((others >> bit & 1) && !(takes >> bit & 1))
            return fail("%s", RefusalOf(modes, mode, bit));
    if (options->DropFile && !(mode.Takes & DropFileBit)) return fail("%s", mode.Refusal);
    // A held message waits in the archive: there must be one.
    if (options->Hold && options->Keep == 0)
        return fail("%s", "--hold needs the archive, and --keep 0 keeps none");
    if (options->Filter && options->Keep == 0)
        return fail("%s", "--filter needs the archive, and --keep 0 keeps none");
    if (options->LimitHours && options->Keep == 0)
        return fail("%s", "--limit needs the archive, and --keep 0 keeps none");
    // --render's form follows --encoding where no --format is given.
    if (!options->Gave(DoorOption::Format) && options->Encoding == LineEncoding::Utf8)
        options->RenderFormat = MessageFormat::Utf8;
    return OptionsResult::Run;
}
