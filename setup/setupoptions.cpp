#include "setup/setupoptions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "kit/kit.h"
#include "platform/cp437.h"
#include "platform/decimal.h"
#include "platform/dosfile.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/process.h"
#include "platform/runerror.h"
#include "support/colourstr.h"
#include "support/longoptions.h"

const char* const SetupUsage =
    "Usage: tarnwick-setup                 the setup dialogue\n"
    "       tarnwick-setup [OPTIONS]       TARNWICK.CFG written without it\n"
    "Writes the door's configuration record, TARNWICK.CFG. With options, only\n"
    "the fields given change (every other byte stays); a missing file is made.\n"
    "\n"
    "  --home DIR               the folder whose TARNWICK.CFG is written\n"
    "                           (default: the working folder)\n"
    "  --message-file PATH      where the door writes the message (up to 255\n"
    "                           characters; a drive letter maps through\n"
    "                           TARNWICK_DRIVE_<letter>)\n"
    "  --bbs-name NAME          the board's name (up to 255 characters)\n"
    "  --data-bits 5|6|7|8      the caller's line: data bits\n"
    "  --parity N|E|O           parity\n"
    "  --stop-bits 1|2          stop bits\n"
    "  --locked-speed RATE|no   a modem locked at RATE (300, 600, 1200, 2400,\n"
    "                           4800, 9600, 19200 or 38400), or not locked\n"
    "  --print                  the record as key = value lines (after any change)\n"
    "  --help                   this text\n"
    "  --version                the program's version\n"
    "\n"
    "Exit codes: 0 written, 1 an option or value that cannot be used; a failed\n"
    "file operation ends with its DOS error number.\n";

namespace {

// The options, and for each the field its value goes to (nullptr: a flag).
const LongOption Options[] = {
    {"home", true},   {"message-file", true}, {"bbs-name", true},     {"data-bits", true},
    {"parity", true}, {"stop-bits", true},    {"locked-speed", true}, {"print", false},
    {"help", false},  {"version", false},
};
const char* SetupOptions::*const Fields[] = {
    &SetupOptions::Home,
    &SetupOptions::MessageFile,
    &SetupOptions::BbsName,
    &SetupOptions::DataBits,
    &SetupOptions::Parity,
    &SetupOptions::StopBits,
    &SetupOptions::LockedSpeed,
    nullptr,
    nullptr,
    nullptr,
};
static_assert(sizeof Options / sizeof Options[0] == sizeof Fields / sizeof Fields[0]);

bool Fail(char* error, int size, const char* format, const char* what) {
    std::snprintf(error, size_t(size), format, what);
    return false;
}

// A text option as code page 437, at most a bounded string's 255 characters.
bool TextValue(const char* option, const char* value, String255* out, char* error, int size) {
    std::string text;
    char32_t missing = 0;
    if (!Utf8ToCp437(value, &text, &missing)) {
        char reason[120];
        std::snprintf(reason, sizeof reason, "--%s: U+%04X has no code page 437 form", option,
                      unsigned(missing));
        return Fail(error, size, "%s", reason);
    }
    if (text.size() > size_t(out->Capacity)) {
        char reason[120];
        std::snprintf(reason, sizeof reason, "--%s takes at most %d characters, not %zu", option,
                      out->Capacity, text.size());
        return Fail(error, size, "%s", reason);
    }
    // As the dialogue does: the bytes behind the new text stay as they were.
    out->Assign(text);
    return true;
}

bool NumberIn(const char* value, long low, long high, long* out) {
    return ParseDecimal(value, high, out) && *out >= low;
}

}  // namespace

SetupOptionsResult ParseSetupOptions(int argc, char** argv, SetupOptions* options, char* error,
                                     int errorSize) {
    *options = SetupOptions{};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0)
            return SetupOptionsResult::Help;  // as every Linux program
        CommandWord word = ReadCommandWord(
            argc, argv, &i, Options, int(sizeof Options / sizeof Options[0]), error, errorSize);
        if (word.Step == WordStep::Error) return SetupOptionsResult::Error;
        if (word.Step == WordStep::EndOfOptions) {
            std::snprintf(error, size_t(errorSize), "unknown option '%s'", argv[i]);
            return SetupOptionsResult::Error;
        }
        if (word.Step == WordStep::Argument) {
            std::snprintf(error, size_t(errorSize), "unexpected argument '%s'", word.Value);
            return SetupOptionsResult::Error;
        }
        const char* name = Options[word.Which].Name;
        if (std::strcmp(name, "help") == 0) return SetupOptionsResult::Help;
        if (std::strcmp(name, "version") == 0) return SetupOptionsResult::Version;
        if (Fields[word.Which])
            options->*(Fields[word.Which]) = word.Value;
        else
            options->Print = true;
    }
    // --home alone names a folder for a dialogue there.
    bool fields = options->MessageFile || options->BbsName || options->DataBits ||
                  options->Parity || options->StopBits || options->LockedSpeed || options->Print;
    return fields ? SetupOptionsResult::Apply : SetupOptionsResult::Dialogue;
}

ConfigRecord NewConfigRecord() {
    ConfigRecord record{};  // every byte zero
    record.DataBits = 8;
    record.StopBits = 1;
    record.Parity = 'N';
    record.LockedSpeedFlag = 0;
    return record;
}

bool ApplySetupOptions(const SetupOptions& options, ConfigRecord* record, char* error,
                       int errorSize) {
    ConfigRecord next = *record;
    long n = 0;
    if (options.MessageFile &&
        !TextValue("message-file", options.MessageFile, &next.MessageFilePath, error, errorSize))
        return false;
    if (options.BbsName && !TextValue("bbs-name", options.BbsName, &next.BbsName, error, errorSize))
        return false;
    if (options.DataBits) {
        if (!NumberIn(options.DataBits, 5, 8, &n))
            return Fail(error, errorSize, "--data-bits is 5, 6, 7 or 8, not '%s'",
                        options.DataBits);
        next.DataBits = uint8_t(n);
    }
    if (options.Parity) {
        char p = UpperCase(options.Parity[0]);
        if (std::strlen(options.Parity) != 1 || (p != 'N' && p != 'E' && p != 'O'))
            return Fail(error, errorSize, "--parity is N, E or O, not '%s'", options.Parity);
        next.Parity = p;
    }
    if (options.StopBits) {
        if (!NumberIn(options.StopBits, 1, 2, &n))
            return Fail(error, errorSize, "--stop-bits is 1 or 2, not '%s'", options.StopBits);
        next.StopBits = uint8_t(n);
    }
    if (options.LockedSpeed) {
        if (std::strcmp(options.LockedSpeed, "no") == 0) {
            next.LockedSpeedFlag = 0;  // the rate's byte stays as it was
        } else {
            int place = 0;
            if (ParseDecimal(options.LockedSpeed, 38400, &n))
                for (int i = 0; i < LockedRateCount; ++i)
                    if (LockedRates[i] == n) place = i + 1;
            if (!place)
                return Fail(error, errorSize,
                            "--locked-speed is no, or one of 300, 600, 1200, 2400, 4800, 9600, "
                            "19200 and 38400, not '%s'",
                            options.LockedSpeed);
            next.LockedSpeedFlag = 1;
            next.LockedSpeed = uint8_t(place);
        }
    }
    *record = next;
    return true;
}

std::string PrintedConfig(const ConfigRecord& record) {
    std::string out;
    auto line = [&](const char* key, const std::string& value) {
        out += std::string(key) + " = " + value + "\n";
    };
    line("message-file", Cp437ToUtf8(record.MessageFilePath.View()));
    line("bbs-name", Cp437ToUtf8(record.BbsName.View()));
    line("data-bits", std::to_string(record.DataBits));
    line("parity", Cp437ToUtf8(std::string(1, record.Parity)));
    line("stop-bits", std::to_string(record.StopBits));
    line("locked-speed",
         record.LockedSpeedFlag ? std::to_string(LockedSpeedRate(record.LockedSpeed)) : "no");
    return out;
}

void RunSetupWithOptions(const SetupOptions& options) {
    InstallSignalHandlers();
    KitResetAll();
    if (int err = options.Home ? EnterFolder(options.Home) : 0) {
        std::fprintf(stderr, "tarnwick-setup: cannot use the folder %s: %s\n", options.Home,
                     std::strerror(err));
        Halt(ExitBadCommandLine);
    }
    std::string path;
    ConfigRecord record = NewConfigRecord();
    bool exists = ResolveDosPath(ConfigFileName, &path) == DosOk && DosIsFile(path);
    if (exists) ReadConfigRecord(&record);
    char error[200];
    if (!ApplySetupOptions(options, &record, error, sizeof error)) {
        std::fprintf(stderr, "tarnwick-setup: %s\n", error);
        Halt(ExitBadCommandLine);
    }
    bool changes = options.MessageFile || options.BbsName || options.DataBits || options.Parity ||
                   options.StopBits || options.LockedSpeed;
    if (changes) WriteConfigRecord(record);
    if (options.Print) {
        if (!exists && !changes)
            ReadConfigRecord(&record);  // nothing to print: the report of a missing file
        std::fputs(PrintedConfig(record).c_str(), stdout);
    }
    Halt(ExitOrdinary);
}
