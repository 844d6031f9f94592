#include "door/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/console.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "door/chat.h"
#include "records/publish.h"
#include "records/records.h"
#include "door/sysop.h"
#include "door/check.h"
#include "door/commands.h"
#include "door/doorini.h"
#include "door/dropfile.h"
#include "door/editor.h"
#include "door/show.h"
#include "door/idlewarning.h"
#include "door/messagefile.h"
#include "door/options.h"
#include "door/opening.h"
#include "door/statusbar.h"
#include "kit/keys.h"
#include "kit/kit.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/runerror.h"
#include "platform/dosfile.h"
#include "platform/wait.h"
#include "setup/configrecord.h"
#include "support/doorsys.h"
#include "support/optionwords.h"

void DoorResetAll() {
    KitResetAll();
    CallLogReset();
    PublishReset();
    RecordsReset();
    ArchiveReset();
    DoorIniReset();
    CheckReset();
    DoorSettingsReset();
    EditorReset();
    ChatReset();
}

void LoadDoorSettings() { LoadDoorSettings(DropFileChoice{"DOOR.SYS", DropFileKind::DoorSys, "DOOR.SYS"}, nullptr); }

void LoadDoorSettings(const DropFileChoice& drop, const char* lineOption) {
    if (drop.Missing) {
        std::string what = std::string("finding ") + DropFileNamesLookedFor + " in";
        RunTimeError(DosFileNotFound, what, drop.Name);
    }
    std::string report = DropFileReportName(drop);
    switch (drop.Kind) {
        case DropFileKind::Door32Sys: ReadDoor32Sys(drop.Path, report); break;
        case DropFileKind::Dorinfo:
            ReadDorinfo(drop.Path, report);
            NoteDorinfoNode(drop);
            break;
        case DropFileKind::DoorSys: ReadDoorSys(drop.Path, report); break;
    }
    Door().RealName = DropInfo().UserName.View();
    NoteCallUser(DropInfo().NodeNumber, Door().RealName.View());
    ChooseCallerLine(drop.Kind == DropFileKind::Door32Sys, lineOption);
    NoteCallLine(Kit().ComPort == 0 ? "local" : LineSpecKind(FossilPortSpec(Kit().ComPort)));
    // Standard error is the sysop's unless it is the caller's line itself.
    SetRunTimeErrorToStderr(!StderrIsCallersLine(Kit().ComPort != 0 ? FossilPortSpec(Kit().ComPort) : nullptr));
}

// TARNWICK.CFG into the door's state, and what the sysop's records are to
// know of it.
static void LoadConfiguration(int keep) {
    ConfigRecord record;
    ReadConfigRecord(&record);
    SetRecordsSettings({std::string(record.BbsName.View()), std::string(record.MessageFilePath.View()), keep});
    Door().BbsName = record.BbsName;
    Door().MessageFilePath = record.MessageFilePath;
    Door().DataBits = record.DataBits;
    Door().StopBits = record.StopBits;
    Door().Parity = record.Parity;
    Door().LockedSpeedFlag = record.LockedSpeedFlag;
    Door().LockedSpeed = record.LockedSpeed;
}

void EndDoorRun() {
    WaitMs(2000);
    const char* comspec = FindEnvironmentIgnoringCase("COMSPEC");
    const char* args[] = {comspec, "/C", "CLS", nullptr};
    FlushAll();
    if (!comspec || !*comspec || !RunProgramAndWait(comspec, args, ConsoleOutputFd())) {
        SetWindow(1, 1, ScreenColumns, ScreenRows);
        ClearWindow();
    }
}

void RunDoor() {
    OpenCallerLine();
    DrawStatusBars();
    ShowOpeningScreens();
    if (AskToLeaveMessage()) {
        PrintString("\n\n\r");
        EditMessage();
        EndOfMessage();
    } else {
        NoteCallOutcome(CallOutcome::Declined);
    }
    EndDoorRun();
}

namespace {

void EnterHome(const char* home) {
    if (int err = home ? EnterFolder(home) : 0) {
        TellSysop(std::string("cannot use the door's folder ") + home + ": " + std::strerror(err));
        Halt(ExitNoPort);
    }
}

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
    if (!callers) std::fprintf(stderr, "tarnwick: %s\nTry 'tarnwick --help'.\n", error);
    std::string home = readable.Home ? readable.Home : ".", config;
    if (ResolveDosPath(home + "/" + ConfigFileName, &config) || !DosIsFile(config)) std::exit(ExitBadCommandLine);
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

// TARNWICK.INI of the door's folder under the command line's options; a
// file that cannot be used ends the run as a bad command line does.
void WithDoorIni(DoorOptions* options) {
    std::string error;
    if (LoadDoorIni(options->Home ? options->Home : ".", options, &error)) return;
    if (options->Show) {
        TellSysop(error);
        Halt(ExitBadCommandLine);
    }
    std::string logOption = CallLogOption(options->Log);
    EnterHome(options->Home);
    StartCallLog(CallLogPath(logOption));
    EndWithReason(ExitBadCommandLine, error);
}

// --help and --version answer on standard output; a command line that cannot
// be used gets its reason on standard error.
void HandleCommandLine(int argc, char** argv, DoorOptions* options) {
    char error[200];
    switch (ParseDoorOptions(argc, argv, options, error, sizeof error)) {
        case OptionsResult::Run: return;
        case OptionsResult::Help:
            std::fputs(DoorUsage, stdout);
            std::exit(ExitOrdinary);
        case OptionsResult::Version:
            std::printf("tarnwick %s\n", ProgramVersion);
            std::exit(ExitOrdinary);
        case OptionsResult::Error: CommandLineError(argc, argv, error);
    }
}

// On a local call the sysop's terminal is the caller's keyboard: when it goes
// away, so has the caller. On a remote call the call goes on without a screen.
void LocalTerminalGone() {
    if (!Kit().RemoteMode) EndWithNotice(ExitLostCarrier, "tarnwick: the local terminal has gone away: the call has been ended.");
}

}  // namespace

void DoorStartUp() {
    // Every module as at program start, the list the tests' fixtures use.
    DoorResetAll();
    // Standard input and output as the BBS handed them over, before anything
    // is opened.
    NoteStandardStreams();
    InstallSignalHandlers();
    // The local ANSI interpreter, then the colour codes of the output.
    AnsiReset();
    KitInit();
}

void DoorMain(int argc, char** argv) {
    DoorStartUp();
    DoorOptions options;
    WithEnvironmentOptions(&argc, &argv);
    HandleCommandLine(argc, argv, &options);
    // Until the caller's line is known, standard error is taken for the
    // caller's where it is the file of --line, or a socket that is standard
    // input or output.
    SetRunTimeErrorToStderr(!StderrIsCallersLine(options.Line));
    if (options.Render) RenderMessageFile(options.Render, options.RenderFormat, options.Home);
    if (options.Check) RunCheck(options);
    WithDoorIni(&options);
    // The files the sysop named, as paths that keep their meaning in the
    // door's folder.
    std::string logOption = CallLogOption(options.Log);
    std::vector<PublishTarget> published = PublishTargetsOf(options.Published, options.PublishedCount);
    if (options.List || options.Remove || options.Restore) {
        EnterHome(options.Home);
        if (!options.List) StartCallLog(CallLogPath(logOption));
        LoadConfiguration(options.Keep);
        SetPublishTargets(published);
        RunSysopCommand(options);
    }
    // The drop file is found before the door moves to its own folder, so
    // that a relative name means what it meant where the BBS started us.
    DropFileChoice dropFile = FindDropFile(options.DropFile);
    EnterHome(options.Home);
    // The logon step (--show) keeps no records: one set of options serves
    // both of a board's runs.
    if (!options.Show) {
        StartCallLog(CallLogPath(logOption));
        SetPublishTargets(published);
    }
    LoadDoorSettings(dropFile, options.Line);
    SetFossilLineCoding(LineCodingOf(options));
    SetFossilStallWatch(WatchWhileOutputWaits);
    Kit().IdleMinutes = uint16_t(options.IdleMinutes);
    SetIdleWarning(ShowIdleWarning);
    bool callerOnStdio = Kit().ComPort != 0 && LineSpecUsesStdio(FossilPortSpec(Kit().ComPort));
    // On a remote call the caller's first bytes go before the sysop's
    // terminal is set up; a local call takes its keys from that terminal.
    ConsoleStart(ChooseConsole(callerOnStdio, options.Console), Kit().ComPort != 0);
    SetKeyboardGone(LocalTerminalGone);
    if (Kit().ComPort == 0 && !ConsoleCanTakeKeys()) {
        // A local call takes its keys from the sysop's terminal: without one
        // it could only wait for its minutes to run out.
        EndWithReason(ExitNoPort,
                      "a local call needs a terminal for its keys, and there is none (is TERM set to a known terminal, "
                      "and TARNWICK_CONSOLE not none?)");
    }
    LoadConfiguration(options.Keep);
    // The logon step keeps no records: it has not the --publish targets.
    CompletePendingSave(!options.Show);
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    const DropFileInfo& drop = DropInfo();
    Kit().MinutesLeft = drop.MinutesRemaining;
    Door().MinutesShown = drop.MinutesRemaining;
    Kit().LastMinute = GetTimeOfDay().Minute;
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%u", unsigned(drop.MinutesRemaining));
    Door().TimeLeftText = minutes;
    BuildStatusText();
    Kit().GraphicsMode.Assign(drop.GraphicsCode.View().substr(0, 2));
    Kit().RemoteMode = Kit().ComPort != 0;
    if (options.Show) {
        ShowMessageToCaller();
        Halt(ExitOrdinary);
    }
    RunDoor();
    Halt(ExitOrdinary);
}
