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

namespace {

int Call(const DoorOptions& options) {
    StartCall(options);
    RunDoor();
    return ExitOrdinary;
}

int Show(const DoorOptions& options) {
    StartCall(options);
    ShowMessageToCaller();
    return ExitOrdinary;
}

int Render(const DoorOptions& options) {
    return RenderMessageFile(options.Render, options.RenderFormat, options.Home);
}

int Check(const DoorOptions& options) { return RunCheck(options); }

int List(const DoorOptions& options) {
    StartSysopCommand(options);
    return ListArchivedMessages();
}

int Remove(const DoorOptions& options) {
    StartSysopCommand(options);
    return RemoveCurrentMessage();
}

int Restore(const DoorOptions& options) {
    StartSysopCommand(options);
    return RestoreArchivedMessage(options.Restore);
}

// The caller's texts as a language file, the --language file's among them:
// a translation's start, or its check against the texts of this version.
int Texts(const DoorOptions& options) {
    std::string error;
    if (options.Language && !LoadLanguageFile(DosAbsolutePath(options.Language), &error)) {
        TellSysop(error);
        return ExitBadCommandLine;
    }
    std::fputs(TextsAsLanguageFile().c_str(), stdout);
    return ExitOrdinary;
}

// ReadsIni: the run takes TARNWICK.INI's options (--check reads the file
// itself, to report on each line; --render is of a file alone).
struct ModeEntry {
    DoorMode Mode;
    bool ReadsIni;
    int (*Run)(const DoorOptions& options);
};
const ModeEntry Modes[] = {
    {DoorMode::Call, true, Call},     {DoorMode::Show, true, Show},     {DoorMode::Render, false, Render},
    {DoorMode::Check, false, Check},  {DoorMode::List, true, List},     {DoorMode::Remove, true, Remove},
    {DoorMode::Restore, true, Restore}, {DoorMode::Texts, true, Texts},
};

}  // namespace

void DoorMain(int argc, char** argv) {
    DoorStartUp();
    DoorOptions options;
    ReadCommandLine(&argc, &argv, &options);
    // Until the caller's line is known, standard error is taken for the
    // caller's where it is the file of --line, or a socket that is standard
    // input or output.
    SetRunTimeErrorToStderr(!StderrIsCallersLine(options.Line));
    for (const ModeEntry& mode : Modes) {
        if (mode.Mode != options.Mode) continue;
        if (mode.ReadsIni) WithDoorIni(&options);
        Halt(mode.Run(options));
    }
    Halt(ExitBadCommandLine);  // a mode without its row: never
}
