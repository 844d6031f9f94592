/*
 * Chooses what one run of the program does and carries it out. DoorMain reads the command line,
 * finds the mode's row in the Modes table, adds the settings of the ini file where the row's
 * traits ask for it, and halts with the code that the row's function returns. Each row joins a
 * mode's name, its permitted options, its refusals and help text to that function, so the table is
 * the one place where a mode is described. The functions themselves are thin: they start a call or
 * a sysop command, then pass the work on.
 */
#include "door/modes.h"

#include <cstdio>
#include <string>

#include "door/check.h"
#include "door/commandline.h"
#include "door/languagefile.h"
#include "door/options.h"
#include "door/run.h"
#include "door/show.h"
#include "door/sysop.h"
#include "door/texts.h"
#include "platform/dosfile.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/runerror.h"
#include "records/calllog.h"

namespace {

// StartCall has to come first, as RunDoor is given no options and works from what was set up.
int Call(const DoorOptions& options) {
    StartCall(options);
    RunDoor();
    return ExitOrdinary;
}

// Starts as a call does but never enters RunDoor, so the caller sees the message and can write
// none.
int Show(const DoorOptions& options) {
    StartCall(options);
    ShowMessageToCaller();
    NoteCallOutcome(CallOutcome::Shown);  // where the logon step keeps a line at all
    return ExitOrdinary;
}

int Render(const DoorOptions& options) {
    // The page's words from --language, where it is given.
    std::string error;
    // Without --language the load is not tried. A file that fails is only reported, and the page
    // is still written: a failed load has changed no text, so the words are not a mixture.
    if (options.Language && !LoadLanguageFile(DosAbsolutePath(options.Language), &error))
        TellSysop(error + "; the page keeps the door's own words");
    return RenderMessageFile(options.ModeValue, options.RenderFormat, options.Home);
}

int Check(const DoorOptions& options) {
    return RunCheck(options);
}

// Like the other sysop commands, starts with StartSysopCommand where a call has StartCall, so no
// caller is involved.
int List(const DoorOptions& options) {
    StartSysopCommand(options);
    return ListArchivedMessages();
}

int Remove(const DoorOptions& options) {
    StartSysopCommand(options);
    return RemoveCurrentMessage();
}

// ModeValue is the ID given after --restore, as it is for --approve and --reject; for --render it
// is the file.
int Restore(const DoorOptions& options) {
    StartSysopCommand(options);
    return RestoreArchivedMessage(options.ModeValue);
}

// Approving and rejecting are one operation on a held message; the last argument alone tells them
// apart.
int Approve(const DoorOptions& options) {
    StartSysopCommand(options);
    return JudgeHeldMessage(options.ModeValue, true);
}

int Reject(const DoorOptions& options) {
    StartSysopCommand(options);
    return JudgeHeldMessage(options.ModeValue, false);
}

// The caller's texts as a language file, the --language file's among them:
// a translation's start, or its check against the texts of this version.
int Texts(const DoorOptions& options) {
    std::string error;
    // Stricter than Render: here the language file is what is being looked at, so a fatal problem
    // ends the command with nothing on standard output.
    if (options.Language && !LoadLanguageFile(DosAbsolutePath(options.Language), &error)) {
        TellSysop(error);
        return ExitBadCommandLine;
    }
    // The file's texts are in place by now, so the output has them where given and the door's own
    // elsewhere.
    std::fputs(TextsAsLanguageFile().c_str(), stdout);
    return ExitOrdinary;
}

// A short name for the masks below, which take an option out with & ~Bit(...) or list a few with
// |.
constexpr uint32_t Bit(DoorOption option) {
    return OptionBit(option);
}
// What a call takes: every option but --format, and a drop file.
constexpr uint32_t CallTakes = (AllOptions & ~Bit(DoorOption::Format)) | DropFileBit;
// Has no DropFileBit, which CallTakes adds by itself: a sysop command works without a caller's
// drop file.
constexpr uint32_t SysopTakes = AllOptions & ~Bit(DoorOption::Line) & ~Bit(DoorOption::Format);
constexpr const char* SysopRefusal =
    "--list, --remove and --restore take --home, --log and --publish, no call";
constexpr const char* SysopGroup = "--list, --remove and --restore are one at a time";
// Count is no real option, so it fills the column in rows that refuse no single option with words
// of their own. The list row has Publish there instead, with "--list publishes nothing".
constexpr DoorOption NoOption = DoorOption::Count;
constexpr const char* JudgeRefusal =
    "--approve and --reject take --home, --log and --publish, no call";
constexpr const char* JudgeGroup = "--approve and --reject are one at a time";
// Shared by the commands that change which message is current. The list row has the same traits
// except ModeLogsItsEnd.
constexpr uint8_t SysopTraits = ModeReadsIni | ModeLogsItsEnd | ModeLogsABadStart;

// In the order of --help.
const DoorModeRow Modes[] = {
    {nullptr, nullptr, nullptr, 7, CallTakes, "", nullptr, NoOption, nullptr,
     "Usage: tarnwick [OPTIONS] [DROPFILE]", "",
     ModeReadsIni | ModeKeepsRecords | ModeLogsItsEnd | ModeLogsABadStart, Call},
    {"show", nullptr, nullptr, 6, CallTakes,
     "--show is a call's logon step, and takes what a call takes", nullptr, NoOption, nullptr,
     "       tarnwick --show [OPTIONS] [DROPFILE]",
     "  --show                  show the saved message to the caller (a logon step),\n"
     "                          then end with 0; --log, --keep, --publish are ignored\n",
     ModeReadsIni, Show},
    {"render", "FILE", nullptr, 5, AllOptions,
     "--render takes a message file, --format and --encoding, nothing else", nullptr, NoOption,
     nullptr, "       tarnwick --render FILE [--format FORMAT] [--encoding cp437|utf8]",
     "  --render FILE           write the message file FILE to standard output in\n"
     "                          --format ({file-forms};\n"
     "                          default ansi; utf8 with --encoding utf8)\n",
     0, Render},
    {"check", nullptr, nullptr, 4, CallTakes,
     "--check takes --home, --line and a drop file, nothing else", nullptr, NoOption, nullptr,
     "       tarnwick --check [--home DIR] [--line SPEC] [DROPFILE]",
     "  --check                 look the door's folder (and the drop file) over: one\n"
     "                          line per check, ok, warn or FAIL; exit 1 on a FAIL\n",
     0, Check},
    {"list", nullptr, nullptr, 0, SysopTakes & ~Bit(DoorOption::Publish), SysopRefusal, SysopGroup,
     DoorOption::Publish, "--list publishes nothing",
     "       tarnwick --list | --remove | --restore ID [--home DIR] [--publish ...]",
     "  --list                  the archived messages, newest first; * the current\n",
     ModeReadsIni | ModeLogsABadStart, List},
    {"remove", nullptr, nullptr, 1, SysopTakes, SysopRefusal, SysopGroup, NoOption, nullptr, "",
     "  --remove                take the current message down (the archive keeps it)\n",
     SysopTraits, Remove},
    {"restore", "ID", "--restore needs an id from --list, not '%s'", 2, SysopTakes, SysopRefusal,
     SysopGroup, NoOption, nullptr, "",
     "  --restore ID            make the archived message ID current again\n", SysopTraits,
     Restore},
    {"approve", "ID", "--approve needs an id from --list, not '%s'", 2, SysopTakes, JudgeRefusal,
     JudgeGroup, NoOption, nullptr,
     "       tarnwick --approve ID | --reject ID [--home DIR] [--publish ...]",
     "  --approve ID            make the message ID, held for the sysop, current\n", SysopTraits,
     Approve},
    {"reject", "ID", "--reject needs an id from --list, not '%s'", 2, SysopTakes, JudgeRefusal,
     JudgeGroup, NoOption, nullptr, "",
     "  --reject ID             take the held message ID down without showing it\n", SysopTraits,
     Reject},
    {"texts", nullptr, nullptr, 3, Bit(DoorOption::Language) | Bit(DoorOption::Home),
     "--texts takes --language and --home, nothing else", nullptr, NoOption, nullptr,
     "       tarnwick --texts [--language FILE] [--home DIR]",
     "  --texts                 the caller's texts as a language file, with those\n"
     "                          of --language: a translation's start\n",
     ModeReadsIni, Texts},
};

}  // namespace

// The count comes from the array itself, so a new row is included without a number to keep in
// step.
const DoorModeRow* DoorModeRows(int* count) {
    *count = int(sizeof Modes / sizeof Modes[0]);
    return Modes;
}

// Mode is an index into Modes, not a name, so it must come from this same table. The reference
// stays good for the whole run because the table is static.
const DoorModeRow& ModeOf(const DoorOptions& options) {
    return Modes[options.Mode];
}

void DoorMain(int argc, char** argv) {
    // Comes before anything else, the reading of the command line included.
    DoorStartUp();
    DoorOptions options;
    // Takes the addresses of argc and argv, so both may be different afterwards; later code should
    // go by options.
    ReadCommandLine(&argc, &argv, &options);
    // Until the caller's line is known, standard error is taken for the
    // caller's where it is the file of --line, or a socket that is standard
    // input or output.
    SetRunTimeErrorToStderr(!StderrIsCallersLine(options.Line));
    const DoorModeRow& mode = ModeOf(options);
    // The mode is settled from the command line before the ini file is read. Rows without the
    // trait, --render and --check, go on with the options as given.
    if (mode.Traits & ModeReadsIni) WithDoorIni(&options);
    // Run finishes first, and its result becomes the exit code.
    Halt(mode.Run(options));
}
