#include "door/check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "door/doorini.h"
#include "door/dropfile.h"
#include "door/languagefile.h"
#include "door/messagefile.h"
#include "door/opening.h"
#include "door/recall.h"
#include "door/steering.h"
#include "door/wordlist.h"
#include "kit/display.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/line.h"
#include "platform/process.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "records/publish.h"
#include "records/records.h"
#include "setup/configrecord.h"
#include "support/doorsys.h"
#include "support/optionwords.h"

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
    // Paths, names and values of the sysop's and of files: none of their
    // bytes may act on the terminal the report is read on.
    std::printf("%s %s\n", words[int(level)], TerminalSafe(text).c_str());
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
    return err ? err : DosReadWhole(path, max < (1 << 20) ? max : (1 << 20), out);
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
        const char* why = err                                       ? DosErrorText(err)
                          : bytes.size() < size_t(ConfigRecordSize) ? DosErrorText(DosReadPastEnd)
                                                                    : DosErrorText(writable);
        Say(CheckLevel::Fail, "%s: %s (make it with tarnwick-setup)", ConfigFileName, why);
        return false;
    }
    std::memcpy(record, bytes.data(), ConfigRecordSize);
    Say(CheckLevel::Ok, "%s: a whole record, which the door can open for reading and writing",
        ConfigFileName);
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
        Say(CheckLevel::Fail, "%s: %s; the door ends with run-time error %03d at its start",
            LogonFileName, DosErrorText(err), err);
        return;
    }
    int eaten = 0;
    for (const DisplayEscape& e :
         DisplayEscapes(reinterpret_cast<const uint8_t*>(art.data()), art.size())) {
        if (e.Meant()) continue;
        ++eaten;
        int line, column;
        LineAndColumn(art, e.Offset, &line, &column);
        std::string chars(e.Chars, size_t(e.Count));
        for (char& c : chars)
            if (c == '\n') c = ' ';
        Say(CheckLevel::Warn,
            "%s line %d, column %d: \"%%%s\" is neither %%CLS nor a colour of three digits; the "
            "display eats those "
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
        Say(CheckLevel::Fail,
            "message file: no path is configured (tarnwick-setup --message-file PATH)");
        return;
    }
    if (ResolveDosPath(configured, &path)) {
        Say(CheckLevel::Fail,
            "message file %.*s: its drive letter has no folder (set TARNWICK_DRIVE_%c)",
            int(configured.size()), configured.data(), configured[0] & ~0x20);
        return;
    }
    std::string target = DosLinkTarget(path), folder = DosFolderOf(target);
    if (!DosIsFolder(folder)) {
        Say(CheckLevel::Fail, "message file %s: its folder %s does not exist", path.c_str(),
            folder.c_str());
        return;
    }
    if (!DosCanReplace(target) || (DosIsFile(target) && DosIsWriteProtected(target))) {
        Say(CheckLevel::Fail,
            "message file %s: it cannot be written there (the folder or the file is "
            "write-protected)",
            path.c_str());
        return;
    }
    Say(CheckLevel::Ok, "message file %.*s: %s, in a folder the door can write",
        int(configured.size()), configured.data(), DosAbsolutePath(path).c_str());
}

void CheckRecall() {
    std::string path, bytes, why;
    if (ResolveRecallPath(&path, &why)) {
        Say(CheckLevel::Fail, "%s; every save ends with run-time error 005", why.c_str());
        return;
    }
    if (!DosIsFile(path)) {
        Say(CheckLevel::Ok, "%s: none yet (the first save makes it)", RecallFileName);
        return;
    }
    if (DosIsWriteProtected(path)) {
        Say(CheckLevel::Fail, "%s: write-protected; every save ends with run-time error 005",
            RecallFileName);
        return;
    }
    int err = ReadForCheck(RecallFileName, &bytes, RecallRecordSize);
    if (err || bytes.size() < size_t(RecallRecordSize)) {
        Say(CheckLevel::Warn, "%s: %s; CTRL-Q finds no quote until the next save replaces it",
            RecallFileName, err ? DosErrorText(err) : DosErrorText(DosReadPastEnd));
        return;
    }
    Say(CheckLevel::Ok, "%s: a whole record", RecallFileName);
}

// One folder's lock, as a save would find it now.
void CheckFolderLock(const char* which, const std::string& path) {
    std::string why;
    std::string folder = DosFolderOf(DosAbsolutePath(DosLinkTarget(path)));
    switch (DosFolderLockState(path, &why)) {
        case DosLockState::Free:
            Say(CheckLevel::Ok, "lock of %s %s: free", which, folder.c_str());
            break;
        case DosLockState::Held:
            Say(CheckLevel::Warn,
                "lock of %s %s: held by another program now (a save in progress, or a door that is "
                "stopped); saves "
                "wait for it up to 30 s",
                which, folder.c_str());
            break;
        case DosLockState::CannotLock:
            Say(CheckLevel::Fail,
                "lock of %s %s: cannot be locked (%s); every save ends with run-time error 005",
                which, folder.c_str(), why.c_str());
            break;
    }
}

// The record of a save cut short, and one that was not obeyed.
void CheckPendingSave(const std::string& recall, const std::string& message) {
    std::string pending, targets[2], why;
    ResolveDosPath(PendingSaveName, &pending);
    DosPairTargets(recall, message, targets);
    switch (DosCheckPending(pending, targets, &why)) {
        case DosPendingState::None: break;
        case DosPendingState::Whole:
            Say(CheckLevel::Warn, "%s: a save was cut short; the next door to start completes it",
                PendingSaveName);
            break;
        case DosPendingState::Refused:
            Say(CheckLevel::Fail, "%s: %s; the next door sets it aside as %s%s and renames nothing",
                PendingSaveName, why.c_str(), PendingSaveName, DosRefusedSuffix);
            break;
    }
    if (PendingRecordsExist())
        Say(CheckLevel::Warn,
            "%s: a change's records were cut short; the next call, --remove or --restore brings "
            "archive/CURRENT and "
            "the published forms up to date",
            PendingRecordsName);
    if (DosPendingExists(pending + DosRefusedSuffix))
        Say(CheckLevel::Fail,
            "%s%s: a record of a save that was not obeyed; %s and the message file may be from two "
            "saves (look at "
            "them, then remove it)",
            PendingSaveName, DosRefusedSuffix, RecallFileName);
}

void CheckLock(const ConfigRecord& record) {
    std::string recall, message;
    ResolveDosPath(RecallFileName, &recall);
    CheckFolderLock("the door's folder", recall);
    if (!ResolveDosPath(record.MessageFilePath.View(), &message) &&
        DosFolderOf(DosAbsolutePath(DosLinkTarget(message))) !=
            DosFolderOf(DosAbsolutePath(DosLinkTarget(recall))))
        CheckFolderLock("the message file's folder", message);
    CheckPendingSave(recall, message);
}

// A drop file as the door would read it, and what in it would cut a call
// short.
void CheckDropFile(const char* arg, const char* lineOption, int minutesAtLeast) {
    DropFileChoice drop = FindDropFile(arg);
    if (drop.Missing) {
        Say(CheckLevel::Fail, "drop file: none in %s (looked for %s)", drop.Name.c_str(),
            DropFileNamesLookedFor);
        return;
    }
    DropFileInfo info;
    const char* kind = DropLayoutName(drop.Kind);
    int err = ReadDropFileAsItIs(drop, &info);
    std::string as = std::string(drop.ByContent ? "read as " : "") + kind;
    if (err) {
        Say(CheckLevel::Fail, "drop file %s (%s): %s", drop.Path.c_str(), as.c_str(),
            err == DosInvalidNumber ? "a number line is no number (run-time error 106)"
                                    : DosErrorText(err));
        return;
    }
    CallerLine line =
        DescribeCallerLine(info, drop.Kind == DropFileKind::Door32Sys, lineOption, false);
    Say(CheckLevel::Ok, "drop file %s: %s, caller %s, node %u, %u minutes, %s", drop.Path.c_str(),
        as.c_str(), Cp437ToGlyphs(info.UserName.View()).c_str(), unsigned(info.Node),
        unsigned(info.MinutesRemaining), info.GraphicsCode == "GR" ? "ANSI colour" : "no graphics");
    if (info.UserName.Size() == 0)
        Say(CheckLevel::Warn, "drop file %s: no caller's name; the message is left by nobody",
            drop.Path.c_str());
    if (info.MinutesRemaining == 0 && minutesAtLeast == 0)
        Say(CheckLevel::Warn,
            "drop file %s: 0 minutes left; every call with it ends at once (exit 10); "
            "minutes-at-least = N in TARNWICK.INI gives such a caller N minutes",
            drop.Path.c_str());
    else if (info.MinutesRemaining < minutesAtLeast)
        Say(CheckLevel::Ok,
            "drop file %s: %u minutes left, and the call gets %d (minutes-at-least)",
            drop.Path.c_str(), unsigned(info.MinutesRemaining), minutesAtLeast);
    bool wwiv = drop.Kind == DropFileKind::Door32Sys &&
                std::string_view(info.Software.View()).find("WWIV") != std::string_view::npos;
    if (wwiv)
        Say(CheckLevel::Warn,
            "drop file %s: WWIV writes seconds where DOOR32.SYS has minutes (%u here, %u minutes); "
            "the door takes them as minutes: use WWIV's door.sys (%%R) instead",
            drop.Path.c_str(), unsigned(info.MinutesRemaining),
            unsigned(info.MinutesRemaining / 60));
    if (info.MinutesRemaining > 1440)
        Say(CheckLevel::Warn,
            "drop file %s: %u minutes left is more than a day; the board may have written seconds "
            "there (WWIV's "
            "door32.sys does: use its door.sys)",
            drop.Path.c_str(), unsigned(info.MinutesRemaining));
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
    // DOOR32.SYS names no port, only how the caller is connected.
    if (drop.Kind == DropFileKind::Door32Sys)
        Say(usable ? CheckLevel::Ok : CheckLevel::Fail,
            "caller's line (DOOR32.SYS comm type %d): %s", int(info.CommType), described);
    else
        Say(usable ? CheckLevel::Ok : CheckLevel::Fail, "caller's line (port %u): %s",
            unsigned(line.Port), described);
}

// Whether a file could be appended to (or made) at path: its folder is there
// and writable, and the file itself, where it is, writable.
const char* AppendProblem(const std::string& path) {
    std::string target = DosLinkTarget(path), folder = DosFolderOf(target);
    if (!DosIsFolder(folder)) return "its folder does not exist";
    if (DosIsFile(target)) return DosIsWriteProtected(target) ? "it is write-protected" : nullptr;
    if (DosIsFolder(target)) return "it is a folder";
    return DosCanReplace(target) ? nullptr : "its folder is write-protected";
}

// The log, the archive and the published forms cost a call nothing when they
// cannot be written: a warning, never a failure.
void CheckLog(const std::string& logOption) {
    std::string path = CallLogPath(logOption);
    if (!path.empty()) path = DosAbsolutePath(path);
    if (path.empty()) {
        Say(CheckLevel::Ok, "call log: none (--log none)");
        return;
    }
    std::string refused = CallLogRefusedLink(CallLogPath(logOption));
    if (!refused.empty()) {
        Say(CheckLevel::Warn, "%s; calls go on, unlogged", refused.c_str());
        return;
    }
    if (const char* why = AppendProblem(path)) {
        Say(CheckLevel::Warn, "call log %s: %s; calls go on, unlogged", path.c_str(), why);
        return;
    }
    // As a call would write its line: under the log's lock, an append of
    // nothing. A log that is not there yet is not made by a check.
    if (DosIsFile(path)) {
        if (int err = DosAppendLine(path, {}, CallLogLinks(CallLogPath(logOption)))) {
            Say(CheckLevel::Warn,
                "call log %s: a line cannot be written now (%s); calls go on, unlogged",
                path.c_str(), DosErrorDescription(err).c_str());
            return;
        }
    }
    std::string bytes;
    int lines = 0;
    if (DosIsFile(path) && !ReadForCheck(path, &bytes, 1 << 20))
        for (char c : bytes) lines += c == '\n';
    Say(CheckLevel::Ok, "call log %s: %s", path.c_str(),
        DosIsFile(path)
            ? (std::to_string(lines) + (bytes.size() >= (1 << 20) ? "+" : "") + " lines, writable")
                  .c_str()
            : "none yet (the first call makes it)");
}

void CheckArchive(const ConfigRecord& record, int keep) {
    if (keep == 0) {
        Say(CheckLevel::Ok, "archive/: keeps nothing (--keep 0)");
        return;
    }
    std::string refused = ArchiveRefusedLink();
    if (!refused.empty()) {
        Say(CheckLevel::Warn,
            "%s; saves keep no copy (remove it, or make the link as the door's user)",
            refused.c_str());
        return;
    }
    if (DosIsFile(ArchiveFolderName)) {
        Say(CheckLevel::Warn,
            "archive/: a file of that name is there, no folder; saves keep no copy (move it away)");
        return;
    }
    if (!DosIsFolder(ArchiveFolderName)) {
        if (DosCanReplace(ArchiveFolderName))
            Say(CheckLevel::Ok, "archive/: none yet (the first save makes it; %d messages kept)",
                keep);
        else
            Say(CheckLevel::Warn,
                "archive/: cannot be made here (the folder is write-protected); saves keep no "
                "copy");
        return;
    }
    std::vector<ArchiveInfo> entries = ListArchive();
    std::string message, path;
    if (!ResolveDosPath(record.MessageFilePath.View(), &path))
        ReadForCheck(path, &message, 1 << 20);
    std::string current = CurrentMessageId(message);
    if (!DosCanReplace(std::string(ArchiveFolderName) + "/CURRENT")) {
        Say(CheckLevel::Warn, "archive/: write-protected; saves keep no copy");
        return;
    }
    Say(CheckLevel::Ok, "archive/: %zu message%s (%d kept), the current one %s", entries.size(),
        entries.size() == 1 ? "" : "s", keep, current.empty() ? "not among them" : current.c_str());
    // Messages that wait for the sysop, each with how long it has waited.
    for (const ArchiveInfo& e : entries) {
        if (!e.Waiting || e.TakenDown) continue;
        int64_t hours = (ClockLocalNow().EpochSeconds - e.EpochSeconds) / 3600;
        Say(CheckLevel::Warn,
            "archive/%s: waits for the sysop, %lld hour%s now (tarnwick --approve %s or --reject "
            "%s)",
            e.Id.c_str(), static_cast<long long>(hours), hours == 1 ? "" : "s", e.Id.c_str(),
            e.Id.c_str());
    }
    // CURRENT naming an entry that is not there: the current message was
    // lost from the archive (pruned, or removed by hand).
    std::string named = ArchiveCurrentName();
    std::string entry;
    if (!named.empty() && !ReadArchivedFile(named, &entry))
        Say(CheckLevel::Warn,
            "archive/CURRENT: names %s, which the archive does not hold; --restore cannot bring "
            "it back, and the next save writes CURRENT anew",
            Cp437ToGlyphs(named.substr(0, 64)).c_str());
    // Each name that is no entry, every byte a glyph: a name in a folder that
    // others may write holds no control, C0 or C1, that reaches the terminal.
    constexpr size_t Shown = 20;
    std::vector<ArchiveProblem> problems = ArchiveProblems();
    for (size_t i = 0; i < problems.size() && i < Shown; ++i)
        Say(CheckLevel::Warn, "archive/%s: no message: %s (left alone, never followed)",
            Cp437ToGlyphs(problems[i].Name.substr(0, 100)).c_str(), problems[i].Why.c_str());
    if (problems.size() > Shown)
        Say(CheckLevel::Warn, "archive/: %zu more such names", problems.size() - Shown);
}

void CheckPublished(const std::vector<PublishTarget>& targets, bool feedUrl) {
    for (const PublishTarget& target : targets) {
        if (target.Format == MessageFormat::Atom && !feedUrl)
            Say(CheckLevel::Warn,
                "publish atom:%s: no feed-url, so the feed names no address of its own "
                "(rel=\"self\") "
                "and readers have nothing to open; set feed-url = in TARNWICK.INI",
                target.Path.c_str());
        const std::string& path = target.Path;
        if (const char* why = AppendProblem(path))
            Say(CheckLevel::Warn, "publish %s:%s: %s; saves go on without it",
                MessageFormatName(target.Format), path.c_str(), why);
        else
            Say(CheckLevel::Ok, "publish %s:%s: in a folder the door can write",
                MessageFormatName(target.Format), path.c_str());
    }
}

// The files that steer the door, and its folder: none writable by every
// user (every run ends), and better none by a group or another owner.
void CheckSteering(const DoorOptions& options) {
    std::string folder = options.Home ? options.Home : ".";
    std::string refusal = SteeringRefusal(folder);
    if (!refusal.empty()) Say(CheckLevel::Fail, "%s; every run ends with exit 1", refusal.c_str());
    std::string config, ini = DoorIniPath(folder);
    ResolveDosPath(folder + "/" + ConfigFileName, &config);
    for (const std::string& path : {folder, config, ini})
        for (const std::string& warning : SteeringWarnings(path))
            Say(CheckLevel::Warn, "%s", warning.c_str());
}

// TARNWICK.INI, each of its lines as a call reads it; the options it sets
// (under the command line's) are those the checks after it look at.
void CheckIni(DoorOptions* options) {
    std::string folder = options->Home ? options->Home : ".";
    std::string path = DoorIniPath(folder), error;
    std::vector<IniSetting> settings;
    if (!ReadDoorIni(path, &settings, &error)) {
        Say(CheckLevel::Fail, "%s; every run ends with exit 1", error.c_str());
        return;
    }
    if (settings.empty()) {
        Say(CheckLevel::Ok, "%s: %s", DoorIniName,
            DosIsFile(path) ? "sets nothing" : "none (the command line's options alone)");
        return;
    }
    bool bad = false;
    for (const IniSetting& s : settings) {
        DoorOptions scratch;
        if (ApplyDoorIni(path, {s}, DosAbsolutePath(folder), &scratch, &error)) continue;
        Say(CheckLevel::Fail, "%s; every run ends with exit 1", error.c_str());
        bad = true;
    }
    if (bad) return;
    // Lines that are each right may still not go together (hold with keep = 0).
    if (!ApplyDoorIni(path, settings, DosAbsolutePath(folder), options, &error)) {
        Say(CheckLevel::Fail, "%s; every run ends with exit 1", error.c_str());
        return;
    }
    std::string names;
    for (const IniSetting& s : settings) names += (names.empty() ? "" : ", ") + s.Name;
    Say(CheckLevel::Ok, "%s: %zu setting%s (%s), under the command line's", DoorIniName,
        settings.size(), settings.size() == 1 ? "" : "s", names.c_str());
}

// The language file as a call reads it: each line it cannot use, and those
// it leaves out.
void CheckLanguage(const DoorOptions& options) {
    if (!options.Language) {
        Say(CheckLevel::Ok, "language: none (the door's own texts)");
        return;
    }
    std::string path = DosAbsolutePath(options.Language), error;
    if (!SteeringFileTrusted(path, &error)) {
        Say(CheckLevel::Warn, "%s; it is not read, and callers see the door's own texts",
            error.c_str());
        return;
    }
    for (const std::string& warning : SteeringWarnings(path))
        Say(CheckLevel::Warn, "%s", warning.c_str());
    std::vector<LanguageEntry> entries;
    std::vector<LanguageProblem> problems;
    if (!ReadLanguageFile(path, &entries, &problems, &error)) {
        Say(CheckLevel::Fail, "language %s; callers see the door's own texts", error.c_str());
        return;
    }
    bool fatal = false;
    for (const LanguageProblem& p : problems) {
        fatal = fatal || p.Fatal;
        Say(p.Fatal ? CheckLevel::Fail : CheckLevel::Warn, "language %s line %d: %s%s",
            path.c_str(), p.Line, p.Text.c_str(),
            p.Fatal ? "; the file is set aside, and callers see the door's own texts" : "");
    }
    if (fatal) return;
    Say(CheckLevel::Ok, "language %s: %zu of %d texts%s", path.c_str(), entries.size(),
        int(TextName::Count),
        entries.size() < size_t(TextName::Count) ? " (the rest the door's own)" : "");
}

}  // namespace

void CheckWordList(const DoorOptions& options) {
    if (!options.Filter) return;
    size_t entries = 0;
    std::string path = DosAbsolutePath(options.Filter);
    std::string problem = WordListProblem(path, &entries);
    if (!problem.empty())
        Say(CheckLevel::Fail, "%s; every message is held for the sysop", problem.c_str());
    else
        Say(CheckLevel::Ok,
            "word list %s: %zu entr%s; a message that holds one waits for the sysop", path.c_str(),
            entries, entries == 1 ? "y" : "ies");
}

// A caller's turn is counted in the archive, and the notify command is run
// from the door's folder: both as a call finds them.
void CheckTurnAndNotify(const DoorOptions& options) {
    if (options.LimitHours)
        Say(CheckLevel::Ok,
            "limit %d hours: a caller (by the drop file's real name) who left a message in that "
            "time is not asked; archive/ keeps %d, which must cover the window",
            options.LimitHours, options.Keep);
    if (!options.Notify) return;
    std::vector<std::string> words;
    std::string why;
    if (!SplitOptionWords(options.Notify, &words, &why) || words.empty()) {
        Say(CheckLevel::Fail, "notify %s: cannot be read (%s)", options.Notify, why.c_str());
        return;
    }
    std::string program = FindProgram(words[0]);
    if (program.empty())
        Say(CheckLevel::Warn,
            "notify %s: %s is no program that can be run (from the door's folder, or in PATH); "
            "each change will log that it could not be started",
            options.Notify, words[0].c_str());
    else
        Say(CheckLevel::Ok, "notify %s: %s, run on every change, ended after %d s", options.Notify,
            program.c_str(), options.NotifySeconds);
}

void CheckReset() {
    State = CheckState{};
}

int RunCheck(const DoorOptions& given) {
    State = CheckState{};
    DoorOptions options = given;
    CheckSteering(options);
    CheckIni(&options);
    CheckLanguage(options);
    CheckWordList(options);
    // The drop file is found from where the command was given, as a call's is.
    std::string dropArg = options.DropFile ? DosAbsolutePath(options.DropFile) : "";
    std::string logOption = CallLogOption(options.Log);
    std::vector<PublishTarget> published =
        PublishTargetsOf(options.Published, options.PublishedCount);
    if (int err = options.Home ? EnterFolder(options.Home) : 0) {
        Say(CheckLevel::Fail, "the door's folder %s cannot be used: %s", options.Home,
            std::strerror(err));
        Halt(ExitBadCommandLine);
    }
    ConfigRecord record;
    bool haveConfig = CheckConfig(&record);
    CheckLogon();
    if (haveConfig) CheckMessagePath(record);
    CheckRecall();
    if (haveConfig) CheckLock(record);
    CheckLog(logOption);
    if (haveConfig) CheckArchive(record, options.Keep);
    CheckPublished(published, options.FeedUrl != nullptr);
    CheckTurnAndNotify(options);
    if (options.DropFile) CheckDropFile(dropArg.c_str(), options.Line, options.MinutesAtLeast);
    std::fflush(stdout);
    return State.Worst == CheckLevel::Fail ? 1 : 0;
}
