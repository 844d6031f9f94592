#include "door/run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "console/ansi.h"
#include "console/console.h"
#include "platform/wait.h"
#include "platform/runerror.h"
#include "door/editor.h"
#include "door/opening.h"
#include "kit/kit.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/process.h"
#include "setup/configrecord.h"
#include "support/doorsys.h"

namespace {

DoorSettings Settings;

constexpr int StatusPadding = 21;
constexpr int BarWidth = 79;  // a one-row window must never be written in its last column

String255 PadTo(String255 text, int width) {
    while (text.Size() < width) text.Append(' ');
    return text;
}

void DrawBar(int row, std::string_view text) {
    SetWindow(1, row, ScreenColumns, row);
    SetBackground(7);
    SetForeground(8);
    ClearWindow();
    WriteConsole(text);
}

// Whether standard error reaches the caller: the caller is on standard output
// and standard error is the same file.
bool StderrIsCallersTerminal(bool callerOnStdio) {
    if (!callerOnStdio) return false;
    struct stat out, err;
    if (fstat(1, &out) != 0 || fstat(2, &err) != 0) return false;
    return out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

}  // namespace

DoorSettings& Door() { return Settings; }

void DoorResetAll() {
    Settings = DoorSettings{};
    KitResetAll();
    EditorReset();
}

String255 BannerLine() {
    String255 line(" ");
    line.Append(ProgramTitle);
    line.Append(BannerCredit);
    line = PadTo(line, 53);
    line.Append("ALT-C = CHAT  ALT-P = PUNT");
    return line;
}

String255 ChatBannerLine() {
    String255 line(" ");
    line.Append(ProgramTitle);
    line.Append(BannerCredit);
    line = PadTo(line, 65);
    line.Append("CTRL-A = ABORT");
    return line;
}

String255 StatusLine() {
    String255 line(" USER: ");
    line.Append(Settings.StatusText.View());
    line.Append(" TL = ");
    line.Append(Settings.TimeLeftText.View());
    // Minutes of four or five digits would run into the last column and
    // scroll the one-row window blank: the padding gives way instead.
    int excess = line.Size() - BarWidth;
    if (excess > 0) {
        String255 fitted(line.View().substr(0, 7 + 30 + 12 + StatusPadding - excess));
        fitted.Append(" TL = ");
        fitted.Append(Settings.TimeLeftText.View());
        line = fitted;
    }
    return line;
}

void BuildStatusText() {
    DropFileInfo& drop = DropInfo();
    char speed[16];
    if (Kit().ComPort == 0)
        std::snprintf(speed, sizeof speed, "LOCAL");
    else
        std::snprintf(speed, sizeof speed, drop.BaudRate < 10000 ? "%u " : "%u", unsigned(drop.BaudRate));
    String255 name(drop.UserName.View());
    if (name.Size() > MaxAuthorLength) {
        name.Truncate(MaxAuthorLength);
        drop.UserName.Assign(name.View());
    }
    name = PadTo(name, MaxAuthorLength);
    Settings.StatusText = name;
    Settings.StatusText.Append(" BAUD: ");
    Settings.StatusText.Append(speed);
    for (int i = 0; i < StatusPadding; ++i) Settings.StatusText.Append(' ');
}

void DrawStatusBars() {
    int column = CursorColumn(), row = CursorRow();
    DrawBar(1, BannerLine().View());
    DrawBar(ScreenRows, StatusLine().View());
    SetBackground(0);
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    SetForeground(15);
    MoveCursor(column, row);
}

void LoadDoorSettings() {
    ReadDoorSys("DOOR.SYS");
    const DropFileInfo& drop = DropInfo();
    char digit = drop.ComPortName.Size() >= 4 ? drop.ComPortName.At(3) : 'x';
    Kit().ComPort = digit >= '0' && digit <= '9' ? uint8_t(digit - '0') : 0;
}

static void LoadConfiguration() {
    ConfigRecord record;
    ReadConfigRecord(&record);
    Settings.BbsName = record.BbsName;
    Settings.MessageFilePath = record.MessageFilePath;
    Settings.DataBits = record.DataBits;
    Settings.StopBits = record.StopBits;
    Settings.Parity = record.Parity;
    Settings.LockedSpeedFlag = record.LockedSpeedFlag;
    Settings.LockedSpeed = record.LockedSpeed;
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
    DrawBar(1, BannerLine().View());
    DrawBar(ScreenRows, StatusLine().View());
    SetBackground(0);
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    SetForeground(15);
    ShowOpeningScreens();
    if (AskToLeaveMessage()) {
        PrintString("\n\n\r");
        EditMessage();
        EndOfMessage();
    }
    EndDoorRun();
}

void DoorMain() {
    InstallSignalHandlers();
    ConsoleReset();
    AnsiReset();
    KitInit();
    LoadDoorSettings();
    bool callerOnStdio = Kit().ComPort != 0 && LineSpecUsesStdio(FossilPortSpec(Kit().ComPort));
    SetRunTimeErrorToStderr(!StderrIsCallersTerminal(callerOnStdio));
    ConsoleStart(ChooseConsole(callerOnStdio));
    LoadConfiguration();
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    ClearWindow();
    const DropFileInfo& drop = DropInfo();
    Kit().MinutesLeft = drop.MinutesRemaining;
    Settings.MinutesShown = drop.MinutesRemaining;
    Kit().LastMinute = GetTimeOfDay().Minute;
    char minutes[8];
    std::snprintf(minutes, sizeof minutes, "%u", unsigned(drop.MinutesRemaining));
    Settings.TimeLeftText = minutes;
    BuildStatusText();
    Kit().GraphicsMode.Assign(drop.GraphicsCode.View().substr(0, 2));
    Kit().RemoteMode = Kit().ComPort != 0;
    RunDoor();
    Halt(ExitOrdinary);
}
