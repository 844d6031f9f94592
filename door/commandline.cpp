#include "door/commandline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "door/doorini.h"
#include "door/doorsettings.h"
#include "door/dropfile.h"
#include "door/modes.h"
#include "door/steering.h"
#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/runerror.h"
#include "records/calllog.h"
#include "setup/configrecord.h"
#include "support/optionwords.h"

void EnterHome(const char* home) {
    if (int err = home ? EnterFolder(home) : 0) {
        TellSysop(std::string("cannot use the door's folder ") + home + ": " + std::strerror(err));
        Halt(ExitNoPort);
    }
}

namespace {

// A command line that cannot be used gets its reason on standard error
// (where standard error is the caller's line, as under inetd, the caller
// would read it there: then not), and in the call log of the door's folder
// that the words that can be read name, where that is a door's folder, so
// that what a board's wrapper passed wrongly is found there. A mistyped
// command in any other folder leaves no log behind.
[[noreturn]] void CommandLineError(int argc, char** argv, const char* error) {
    DoorOptions readable;
    SalvageDoorOptions(argc, argv, &readable);
    bool callers = StderrIsCallersLine(readable.Line);
    if (!callers)
        std::fprintf(stderr, "tarnwick: %s\nTry 'tarnwick --help'.\n", TerminalSafe(error).c_str());
    std::string home = readable.Home ? readable.Home : ".", config;
    if (ResolveDosPath(home + "/" + ConfigFileName, &config) || !DosIsFile(config))
        std::exit(ExitBadCommandLine);
    SetRunTimeErrorToStderr(false);
    std::string logOption = CallLogOption(readable.Log);
    EnterHome(readable.Home);
    StartCallLog(CallLogPath(logOption));
    NoteCallError(error);
    Halt(ExitBadCommandLine);
}

// The command line with the words of TARNWICK_OPTIONS in front of the
// program's own: a board whose wrapper can set the environment but not the
// command line passes options so. The words live as long as the run.
void WithEnvironmentOptions(int* argc, char*** argv) {
    static std::vector<std::string> words;
    static std::vector<char*> all;
    const char* text = std::getenv("TARNWICK_OPTIONS");
    if (!text || !*text) return;
    std::string error;
    if (!SplitOptionWords(text, &words, &error)) {
        std::string reason = "TARNWICK_OPTIONS cannot be split into words: " + error;
        CommandLineError(*argc, *argv, reason.c_str());
    }
    all = {(*argv)[0]};
    for (std::string& w : words) all.push_back(w.data());
    for (int i = 1; i < *argc; ++i) all.push_back((*argv)[i]);
    all.push_back(nullptr);
    *argc = int(all.size()) - 1;
    *argv = all.data();
}

}  // namespace

void ReadCommandLine(int* argc, char*** argv, DoorOptions* options) {
    WithEnvironmentOptions(argc, argv);
    char error[300];
    switch (ParseDoorOptions(*argc, *argv, options, error, sizeof error)) {
        case OptionsResult::Run: return;
        case OptionsResult::Help: std::fputs(DoorUsage().c_str(), stdout); std::exit(ExitOrdinary);
        case OptionsResult::Version:
            std::printf("tarnwick %s\n", ProgramVersion);
            std::exit(ExitOrdinary);
        case OptionsResult::Error: CommandLineError(*argc, *argv, error);
    }
}

// TARNWICK.INI of the door's folder under the command line's options; a
// file that cannot be used ends the run as a bad command line does.
void WithDoorIni(DoorOptions* options) {
    // No file that anyone may write steers the run, nor TARNWICK.INI its log.
    std::string folder = options->Home ? options->Home : ".";
    std::string error = SteeringRefusal(folder);
    if (error.empty() && LoadDoorIni(folder, options, &error)) return;
    // The logon step and --texts keep no records.
    if (!ModeHas(*options, ModeLogsABadStart)) {
        TellSysop(error);
        Halt(ExitBadCommandLine);
    }
    std::string logOption = CallLogOption(options->Log);
    // The caller, where the drop file can be read: the line names whose call ended.
    if (ModeOf(*options).Takes & DropFileBit) NoteCallerOfDropFile(FindDropFile(options->DropFile));
    EnterHome(options->Home);
    StartCallLog(CallLogPath(logOption));
    EndWithReason(ExitBadCommandLine, error);
}
