#include "door/check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "door/dropfile.h"
#include "door/messagefile.h"
#include "door/opening.h"
#include "door/recall.h"
#include "kit/display.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/process.h"
#include "setup/configrecord.h"
#include "support/doorsys.h"

namespace {

struct CheckState {
    CheckLevel Worst = CheckLevel::Ok;
};
CheckState State;

void Say(CheckLevel level, const char* format, ...) {
    static const char* const words[] = {"ok  ", "warn", "FAIL"};
    if (level > State.Worst) State.Worst = level;
    char text[1200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("%s %s\n", words[int(level)], text);
}

const char* DosErrorText(int err) {
    switch (err) {
        case DosFileNotFound: return "it does not exist";
        case DosPathNotFound: return "its folder does not exist";
        case DosAccessDenied: return "access is denied (write-protected, or no regular file)";
        case DosReadPastEnd: return "it is shorter than one record";
        default: return "it cannot be read";
    }
}

// A file read whole for a check; 0 or a DOS error number.
int ReadForCheck(std::string_view name, std::string* out, size_t max) {
    std::string path;
    int err = ResolveDosPath(name, &path);
    if (err) return err;
    static char buf[1 << 20];
    size_t size = 0;
    const char* step = "";
    err = DosReadWhole(path, buf, max < sizeof buf ? max : sizeof buf, &size, &step);
    if (!err) out->assign(buf, size);
    return err;
}

bool CheckConfig(ConfigRecord* record) {
    std::string bytes;
    int err = ReadForCheck(ConfigFileName, &bytes, ConfigRecordSize);
    std::string path;
    ResolveDosPath(ConfigFileName, &path);
    int fd = -1;
    int writable = err ? err : DosOpenReadWrite(path, &fd);
    if (fd >= 0) DosClose(fd);
    if (err || bytes.size() < size_t(ConfigRecordSize) || writable) {
        const char* why = err ? DosErrorText(err)
                          : bytes.size() < size_t(ConfigRecordSize) ? DosErrorText(DosReadPastEnd)
                                                                    : DosErrorText(writable);
        Say(CheckLevel::Fail, "%s: %s (make it with tarnwick-setup)", ConfigFileName, why);
        return false;
    }
    std::memcpy(record, bytes.data(), ConfigRecordSize);
    Say(CheckLevel::Ok, "%s: a whole record, which the door can open for reading and writing", ConfigFileName);
    return true;
}

// The line and column of an offset into a text, both from 1.
void LineAndColumn(const std::string& text, size_t offset, int* line, int* column) {
    *line = 1;
    *column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++*line;
            *column = 1;
        } else if (text[i] != '\r') {
            ++*column;
        }
    }
}

void CheckLogon() {
    std::string art;
    int err = ReadForCheck(LogonFileName, &art, 1 << 20);
    if (err) {
        Say(CheckLevel::Fail, "%s: %s; the door ends with run-time error %03d at its start", LogonFileName,
            DosErrorText(err), err);
        return;
    }
    int eaten = 0;
    for (const DisplayEscape& e : DisplayEscapes(reinterpret_cast<const uint8_t*>(art.data()), art.size())) {
        if (e.Meant()) continue;
        ++eaten;
        int line, column;
        LineAndColumn(art, e.Offset, &line, &column);
        std::string chars(e.Chars, size_t(e.Count));
        for (char& c : chars)
            if (c == '\n') c = ' ';
        Say(CheckLevel::Warn,
            "%s line %d, column %d: \"%%%s\" is neither %%CLS nor a colour of three digits; the display eats those "
            "%d characters and sets a colour",
            LogonFileName, line, column, chars.c_str(), e.Count);
    }
    Say(CheckLevel::Ok, "%s: %zu bytes, readable%s", LogonFileName, art.size(),
        eaten ? "" : ", every \"%\" escape a clear or a colour");
}

void CheckMessagePath(const ConfigRecord& record) {
    std::string_view configured = record.MessageFilePath.View();
    std::string path;
    if (configured.empty()) {
        Say(CheckLevel::Fail, "message file: no path is configured (tarnwick-setup --message-file PATH)");
        return;
    }
    if (ResolveDosPath(configured, &path)) {
        Say(CheckLevel::Fail, "message file %.*s: its drive letter has no folder (set TARNWICK_DRIVE_%c)",
            int(configured.size()), configured.data(), configured[0] & ~0x20);
        return;
    }
    std::string target = DosLinkTarget(path), folder = DosFolderOf(target);
    if (!DosIsFolder(folder)) {
        Say(CheckLevel::Fail, "message file %s: its folder %s does not exist", path.c_str(), folder.c_str());
        return;
    }
    if (!DosCanReplace(target) || (DosIsFile(target) && DosIsWriteProtected(target))) {
        Say(CheckLevel::Fail, "message file %s: it cannot be written there (the folder or the file is write-protected)",
            path.c_str());
        return;
    }
    Say(CheckLevel::Ok, "message file %.*s: %s, in a folder the door can write", int(configured.size()),
        configured.data(), DosAbsolutePath(path).c_str());
}

void CheckRecall() {
    std::string path, bytes;
    ResolveDosPath(RecallFileName, &path);
    if (!DosIsFile(path)) {
        Say(CheckLevel::Ok, "%s: none yet (the first save makes it)", RecallFileName);
        return;
    }
    if (DosIsWriteProtected(path)) {
        Say(CheckLevel::Fail, "%s: write-protected; every save ends with run-time error 005", RecallFileName);
        return;
    }
    int err = ReadForCheck(RecallFileName, &bytes, RecallRecordSize);
    if (err || bytes.size() < size_t(RecallRecordSize)) {
        Say(CheckLevel::Warn, "%s: %s; CTRL-Q finds no quote until the next save replaces it", RecallFileName,
            err ? DosErrorText(err) : DosErrorText(DosReadPastEnd));
        return;
    }
    Say(CheckLevel::Ok, "%s: a whole record", RecallFileName);
}

void CheckLock(const ConfigRecord& record) {
    std::string recall, message;
    ResolveDosPath(RecallFileName, &recall);
    bool recallFree = DosFolderLockFree(recall);
    bool messageFree = ResolveDosPath(record.MessageFilePath.View(), &message) || DosFolderLockFree(message);
    if (recallFree && messageFree)
        Say(CheckLevel::Ok, "the folders' locks: free");
    else
        Say(CheckLevel::Warn,
            "the folders' locks: held by another program now (a save in progress, or a door that is stopped); saves "
            "wait for it up to 30 s");
    std::string pending;
    ResolveDosPath(PendingSaveName, &pending);
    if (DosPendingExists(pending))
        Say(CheckLevel::Warn, "%s: a save was cut short; the next door to start completes it", PendingSaveName);
}

void CheckDropFile(const char* arg, const char* lineOption) {
    DropFileChoice drop = FindDropFile(arg);
    if (drop.Missing) {
        Say(CheckLevel::Fail, "drop file: none in %s (looked for %s)", drop.Name.c_str(), DropFileNamesLookedFor);
        return;
    }
    static uint8_t data[DoorSysMaxBytes];
    size_t size = 0;
    const char* step = "";
    int err = DosReadWhole(drop.Path, data, sizeof data, &size, &step);
    DropFileInfo info;
    const char* kind = drop.Kind == DropFileKind::Door32Sys ? "DOOR32.SYS"
                       : drop.Kind == DropFileKind::Dorinfo ? "DORINFOn.DEF"
                                                            : "DOOR.SYS";
    if (!err)
        err = drop.Kind == DropFileKind::Door32Sys ? ParseDoor32Sys(data, size, &info)
              : drop.Kind == DropFileKind::Dorinfo ? ParseDorinfo(data, size, &info)
                                                   : ParseDoorSys(data, size, &info);
    if (err) {
        Say(CheckLevel::Fail, "drop file %s: %s", drop.Path.c_str(),
            err == DosInvalidNumber ? "a number line is no number (run-time error 106)" : DosErrorText(err));
        return;
    }
    CallerLine line = DescribeCallerLine(info, drop.Kind == DropFileKind::Door32Sys, lineOption, false);
    Say(CheckLevel::Ok, "drop file %s: %s, caller %.*s, node %u, %u minutes, %s", drop.Path.c_str(), kind,
        int(info.UserName.Size()), info.UserName.Chars, unsigned(info.NodeNumber), unsigned(info.MinutesRemaining),
        info.GraphicsCode == "GR" ? "ANSI colour" : "no graphics");
    if (line.Problem[0]) {
        Say(CheckLevel::Fail, "caller's line: %s", line.Problem);
        return;
    }
    if (line.Port == 0) {
        Say(CheckLevel::Ok, "caller's line: none, a local call on the sysop's terminal");
        return;
    }
    if (line.Spec[0]) SetFossilLineSpec(line.Spec);
    char described[300];
    bool usable = DescribeLineSpec(FossilPortSpec(line.Port), described, sizeof described);
    Say(usable ? CheckLevel::Ok : CheckLevel::Fail, "caller's line (port %u): %s", unsigned(line.Port), described);
}

}  // namespace

CheckLevel WorstCheck() { return State.Worst; }

void CheckReset() { State = CheckState{}; }

void RunCheck(const DoorOptions& options) {
    State = CheckState{};
    // The drop file is found from where the command was given, as a call's is.
    std::string dropArg = options.DropFile ? DosAbsolutePath(options.DropFile) : "";
    if (int err = options.Home ? EnterFolder(options.Home) : 0) {
        Say(CheckLevel::Fail, "the door's folder %s cannot be used: %s", options.Home, std::strerror(err));
        Halt(ExitBadCommandLine);
    }
    ConfigRecord record;
    bool haveConfig = CheckConfig(&record);
    CheckLogon();
    if (haveConfig) CheckMessagePath(record);
    CheckRecall();
    if (haveConfig) CheckLock(record);
    if (options.DropFile) CheckDropFile(dropArg.c_str(), options.Line);
    std::fflush(stdout);
    Halt(State.Worst == CheckLevel::Fail ? 1 : 0);
}
