#include "door/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/ansi.h"
#include "console/console.h"
#include "door/chat.h"
#include "door/check.h"
#include "door/commandline.h"
#include "door/commands.h"
#include "door/doorini.h"
#include "door/dropfile.h"
#include "door/editor.h"
#include "door/idlewarning.h"
#include "door/languagefile.h"
#include "door/messagefile.h"
#include "door/modes.h"
#include "door/opening.h"
#include "door/options.h"
#include "door/show.h"
#include "door/statusbar.h"
#include "door/sysop.h"
#include "door/texts.h"
#include "door/turn.h"
#include "door/wordlist.h"
#include "kit/keys.h"
#include "kit/kit.h"
#include "platform/dosfile.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/process.h"
#include "platform/runerror.h"
#include "platform/wait.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "records/publish.h"
#include "records/records.h"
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
    TextsReset();
    WordListReset();
}

void LoadDoorSettings() {
    LoadDoorSettings(DropFileChoice{"DOOR.SYS", DropFileKind::DoorSys, "DOOR.SYS"}, nullptr);
}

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
    NoteCallUser(DropInfo().Node, Door().RealName.View());
    ChooseCallerLine(drop.Kind == DropFileKind::Door32Sys, lineOption);
    NoteCallLine(Kit().ComPort == 0 ? "local" : LineSpecKind(FossilPortSpec(Kit().ComPort)));
    // Standard error is the sysop's unless it is the caller's line itself.
    SetRunTimeErrorToStderr(
        !StderrIsCallersLine(Kit().ComPort != 0 ? FossilPortSpec(Kit().ComPort) : nullptr));
}

// TARNWICK.CFG into the door's state, and what the sysop's records are to
// know of it.
void LoadConfiguration(const DoorOptions& options) {
    ConfigRecord record;
    ReadConfigRecord(&record);
    SetRecordsSettings(
        {std::string(record.BbsName.View()), std::string(record.MessageFilePath.View()),
         options.Keep, options.FeedId ? options.FeedId : "", options.FeedUrl ? options.FeedUrl : "",
         options.PageUrl ? options.PageUrl : "", PageTextsNow(), options.Hold,
         options.Notify ? options.Notify : "", options.NotifySeconds});
    Door().BbsName = record.BbsName;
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
    if (TellCallerToWait()) {
        // The caller's turn has not come: the call ends as a declined one does.
    } else if (AskToLeaveMessage()) {
        PrintString("\n\n\r");
        EditMessage();
        EndOfMessage();
    } else {
        NoteCallOutcome(CallOutcome::Declined);
    }
    EndDoorRun();
}

namespace {

// Why the kit ends a call itself, for the call's line in the log.
void NoteKitEnding(KitEndCause cause) {
    NoteCallEnd(cause == KitEndCause::Idle ? CallOutcome::Idle : CallOutcome::TimeUsedUp);
}

// On a local call the sysop's terminal is the caller's keyboard: when it goes
// away, so has the caller. On a remote call the call goes on without a screen.
void LocalTerminalGone() {
    if (!Kit().RemoteMode)
        EndWithNotice(ExitLostCarrier,
                      "tarnwick: the local terminal has gone away: the call has been ended.");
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

void StartCall(const DoorOptions& options) {
    bool records = ModeHas(options, ModeKeepsRecords);
    // The files the sysop named, as paths that keep their meaning in the
    // door's folder.
    std::string logOption = CallLogOption(options.Log);
    std::vector<PublishTarget> published =
        PublishTargetsOf(options.Published, options.PublishedCount);
    // The drop file is found before the door moves to its own folder, so
    // that a relative name means what it meant where the BBS started us.
    DropFileChoice dropFile = FindDropFile(options.DropFile);
    std::string language = options.Language ? DosAbsolutePath(options.Language) : "";
    std::string filter = options.Filter ? DosAbsolutePath(options.Filter) : "";
    EnterHome(options.Home);
    // The logon step (--show) keeps no records: one set of options serves
    // both of a board's runs.
    if (records) {
        StartCallLog(CallLogPath(logOption));
        SetPublishTargets(published);
        LoadWordList(filter);
    }
    // A translation that cannot be used costs no caller the message: it is
    // set aside whole, the caller's screens keep the door's own texts, and
    // the log says why, also for the logon step, which keeps no other record.
    std::string error;
    if (!language.empty() && !LoadLanguageFile(language, &error)) {
        if (!records) StartCallLog(CallLogPath(logOption));
        SysopWarning(error + "; the file is set aside, and callers see the door's own texts");
    }
    LoadDoorSettings(dropFile, options.Line);
    SetFossilLineCoding(LineCodingOf(options));
    SetFossilStallWatch(WatchWhileOutputWaits);
    Kit().IdleMinutes = uint16_t(options.IdleMinutes);
    Door().LimitHours = uint16_t(options.LimitHours);
    SetIdleWarning(ShowIdleWarning);
    SetCallEnding(NoteKitEnding);
    bool callerOnStdio = Kit().ComPort != 0 && LineSpecUsesStdio(FossilPortSpec(Kit().ComPort));
    // On a remote call the caller's first bytes go before the sysop's
    // terminal is set up; a local call takes its keys from that terminal.
    ConsoleStart(ChooseConsole(callerOnStdio, options.Console), Kit().ComPort != 0);
    SetKeyboardGone(LocalTerminalGone);
    if (Kit().ComPort == 0 && !ConsoleCanTakeKeys()) {
        // A local call takes its keys from the sysop's terminal: without one
        // it could only wait for its minutes to run out.
        EndWithReason(ExitNoPort,
                      "a local call needs a terminal for its keys, and there is none (is TERM set "
                      "to a known terminal, "
                      "and TARNWICK_CONSOLE not none?)");
    }
    LoadConfiguration(options);
    // The logon step keeps no records: it has not the --publish targets.
    CompletePendingSave(records);
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    const DropFileInfo& drop = DropInfo();
    // A board that gives a first call no time (DayDream sets it at logoff)
    // still gives the caller the sysop's least.
    uint16_t left = std::max<uint16_t>(drop.MinutesRemaining, uint16_t(options.MinutesAtLeast));
    Kit().MinutesLeft = left;
    Door().MinutesShown = left;
    Kit().LastMinute = GetTimeOfDay().Minute;
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%u", unsigned(left));
    Door().TimeLeftText = minutes;
    BuildStatusText();
    Kit().GraphicsMode.Assign(drop.GraphicsCode.View().substr(0, 2));
    Kit().RemoteMode = Kit().ComPort != 0;
}

void StartSysopCommand(const DoorOptions& options) {
    std::string logOption = CallLogOption(options.Log);
    std::vector<PublishTarget> published =
        PublishTargetsOf(options.Published, options.PublishedCount);
    std::string language = options.Language ? DosAbsolutePath(options.Language) : "";
    EnterHome(options.Home);
    if (ModeHas(options, ModeLogsItsEnd)) StartCallLog(CallLogPath(logOption));
    // The published page and feed speak the language file's words.
    std::string error;
    if (!language.empty() && !LoadLanguageFile(language, &error))
        SysopWarning(error + "; the file is set aside, and the forms keep the door's own words");
    LoadConfiguration(options);
    SetPublishTargets(published);
}
