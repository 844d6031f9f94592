/*
 * Gathers what one run does in a single State and turns it into one logfmt line as the program
 * halts. StartCallLog sets the path and registers WriteAtHalt; the Note functions then change
 * State as events come, and write nothing, except for NoteNotifyTrouble, which appends a line of
 * its own at once. At the halt the entry is built from State, its outcome is settled from what was
 * noted or else from the exit code, and AppendCallLog formats and appends it. An empty path turns
 * all writing off.
 */
#include "records/calllog.h"

#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/runerror.h"

namespace {

// Indexed by the number of the CallOutcome, so the order here must be the enum's: Punted is 4 and
// gives "punted", TimeUsedUp is 6 and gives "time". An outcome added in one place alone shifts the
// names after it or reads past the end.
constexpr const char* OutcomeNames[] = {"",         "declined", "saved", "aborted", "punted",
                                        "carrier",  "time",     "idle",  "error",   "removed",
                                        "restored", "shown",    "held",  "full",    "approved",
                                        "rejected", "limited",  "notify"};

constexpr const char* LogFileName = "TARNWICK.LOG";

struct CallLogState {
    std::string Path;
    bool UserKnown = false;
    int Node = -1;
    std::string User;  // UTF-8
    // A bare pointer, not a copy: the text given to NoteCallLine must live until the line is
    // written at the halt.
    const char* Line = nullptr;
    std::string SysopUser;  // set for a sysop's command
    CallOutcome Outcome = CallOutcome::Unset;
    CallOutcome EndCause = CallOutcome::Unset;  // why an exit 10 was no hang-up
    int Lines = -1;
    int Anonymous = -1;
    std::string Id, Warning, Error;
};
CallLogState State;

// A logfmt value: bare when it is a word, else quoted, with the escapes of
// JSON strings that logfmt readers take (\" \\ \n \r \t, \u00XX for any
// other control character), so that a name or a reason never breaks the
// line and every reader reads it back.
void AppendValue(std::string* out, std::string_view value) {
    // An empty value is not bare, so it is written as "". The cast to unsigned char below matters
    // where char is signed: a UTF-8 byte from 0x80 up would be negative there, count as below 32
    // and force quotes.
    bool bare = !value.empty();
    for (char c : value)
        if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 32 ||
            c == 127)
            bare = false;
    if (bare) {
        *out += value;
        return;
    }
    out->push_back('"');
    for (char c : value) {
        if (c == '"' || c == '\\') {
            out->push_back('\\');
            out->push_back(c);
        } else if (c == '\n') {
            *out += "\\n";
        } else if (c == '\r') {
            *out += "\\r";
        } else if (c == '\t') {
            *out += "\\t";
        } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            *out += hex;
        } else {
            out->push_back(c);
        }
    }
    out->push_back('"');
}

void Field(std::string* out, const char* key, std::string_view value) {
    if (!out->empty()) out->push_back(' ');
    *out += key;
    out->push_back('=');
    AppendValue(out, value);
}

// A text for the log: as it is when it is UTF-8 (a Linux path), else taken
// as code page 437 (a name or a path from TARNWICK.CFG).
std::string LogText(std::string_view text) {
    return IsUtf8(text) ? std::string(text) : Cp437ToUtf8(text);
}

// What the call's end says, where the door did not say it itself.
CallOutcome OutcomeAtHalt(int code) {
    // What was noted wins over the exit code: a call whose message was saved and whose carrier
    // then dropped is still logged as saved.
    if (State.Outcome != CallOutcome::Unset) return State.Outcome;
    // A run-time error ends with its DOS number, which may be 3 or 10 too.
    if (!RunTimeErrorReported().empty()) return CallOutcome::Error;
    if (code == ExitPunted) return CallOutcome::Punted;
    if (code == ExitLostCarrier) {
        return State.EndCause == CallOutcome::Unset ? CallOutcome::Carrier : State.EndCause;
    }
    if (code == ExitOrdinary) return CallOutcome::Aborted;  // left the editor without a message
    return CallOutcome::Error;
}

// A line of this run's, now: who (the sysop, or the caller and the node)
// and on which line.
CallLogEntry EntryOfThisRun() {
    CallLogEntry entry;
    // The time is that of the writing, so a call's line carries its end and not its start.
    entry.Time = ClockLocalNow();
    // A sysop's name comes before a caller's, and the node then stays -1, which leaves the node
    // field out.
    if (!State.SysopUser.empty()) {
        entry.User = State.SysopUser;
    } else if (State.UserKnown) {
        entry.Node = State.Node;
        entry.User = State.User;
    }
    entry.Line = State.Line;
    return entry;
}

void WriteAtHalt() {
    // CancelCallLog works through this test: the handler stays registered, and only the empty path
    // keeps it from writing.
    if (State.Path.empty()) return;
    int code = HaltCode();
    CallLogEntry entry = EntryOfThisRun();
    entry.Outcome = OutcomeAtHalt(code);
    entry.Exit = code;
    entry.Lines = State.Lines;
    entry.Anonymous = State.Anonymous;
    entry.Id = State.Id;
    entry.Warning = State.Warning;
    entry.Error = State.Error;
    // The reason is looked for in this order: what NoteCallError kept, the run-time error's
    // report, then the bare exit code.
    if (entry.Outcome == CallOutcome::Error && entry.Error.empty())
        entry.Error = LogText(RunTimeErrorReported());
    if (entry.Outcome == CallOutcome::Error && entry.Error.empty())
        entry.Error =
            "ended with exit code " + std::to_string(code);  // never an error line without a reason
    AppendCallLog(State.Path, entry);
}

}  // namespace

const char* CallOutcomeName(CallOutcome outcome) {
    return OutcomeNames[int(outcome)];
}

std::string FormatLogTime(const LocalDateTime& t) {
    // The sign is taken off before the division, which would otherwise put a minus on both parts:
    // -210 becomes 210, then '-', 03 and 30. It is chosen from the whole offset, since an offset
    // of -30 has an hour part of 0 that could not carry it.
    int offset = t.OffsetMinutes < 0 ? -t.OffsetMinutes : t.OffsetMinutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.Year, t.Month,
                  t.Day, t.Hour, t.Minute, t.Second, t.OffsetMinutes < 0 ? '-' : '+', offset / 60,
                  offset % 60);
    return text;
}

// The fields time, user, outcome and exit are always written, user even when empty; the others are
// left out at -1, null or empty text.
std::string FormatCallLogLine(const CallLogEntry& e) {
    std::string out;
    Field(&out, "time", FormatLogTime(e.Time));
    if (e.Node >= 0) Field(&out, "node", std::to_string(e.Node));
    Field(&out, "user", e.User);
    if (e.Line) Field(&out, "line", e.Line);
    Field(&out, "outcome", CallOutcomeName(e.Outcome));
    Field(&out, "exit", std::to_string(e.Exit));
    if (e.Lines >= 0) Field(&out, "lines", std::to_string(e.Lines));
    if (e.Anonymous >= 0) Field(&out, "anonymous", e.Anonymous ? "yes" : "no");
    if (!e.Id.empty()) Field(&out, "id", e.Id);
    if (!e.Error.empty()) Field(&out, "error", e.Error);
    if (!e.Warning.empty()) Field(&out, "warning", e.Warning);
    out.push_back('\n');
    return out;
}

std::string CallLogOption(const char* given) {
    if (!given) return {};
    // Only the exact word turns the log off; a value such as ./none is taken as a path.
    return std::string_view(given) == "none" ? "none" : DosAbsolutePath(given);
}

std::string CallLogPath(const std::string& option) {
    if (option.empty()) {
        std::string path;
        ResolveDosPath(LogFileName, &path);
        return path;
    }
    return option == "none" ? std::string() : option;
}

DosLinks CallLogLinks(const std::string& path) {
    // The path alone decides, not whether --log was given: an option that names the very same path
    // gets the stricter rule too.
    return path == CallLogPath({}) ? DosLinks::FollowOwned : DosLinks::Follow;
}

std::string CallLogRefusedLink(const std::string& path) {
    std::string target;
    unsigned owner = 0;
    // The links are looked at only under the stricter rule; for another log the first test already
    // ends it with no refusal.
    if (CallLogLinks(path) != DosLinks::FollowOwned ||
        DosFollowOwnLinks(path, &target, &owner) == DosOk)
        return {};
    return "the call log " + DosAbsolutePath(path) + " is a link made by user " +
           std::to_string(owner) +
           ", neither the door's user nor root, and is not followed (remove it, or make the link "
           "as the door's user)";
}

void AppendCallLog(const std::string& path, const CallLogEntry& entry) {
    if (path.empty()) return;
    std::string refused = CallLogRefusedLink(path);
    if (!refused.empty()) {
        TellSysop(refused + ": this run is not logged");
        return;
    }
    // The link rule is handed to the append as well, so that the opening itself keeps it and not
    // only the check above.
    int err = DosAppendLine(path, FormatCallLogLine(entry), CallLogLinks(path));
    if (err)
        TellSysop("cannot write the call log " + LogText(path) + ": " + DosErrorDescription(err));
}

void StartCallLog(const std::string& path) {
    State.Path = path;
    // The handler is registered even for an empty path, and then writes nothing.
    AtHalt(WriteAtHalt);
}

void NoteCallUser(int node, std::string_view realName) {
    State.UserKnown = true;
    State.Node = node;
    State.User = Cp437ToUtf8(realName);
}

void NoteCallLine(const char* kind) {
    State.Line = kind;
}
void NoteCallOutcome(CallOutcome outcome) {
    State.Outcome = outcome;
}
void NoteCallEnd(CallOutcome cause) {
    // This counts only for exit code ExitLostCarrier, and only where no outcome was noted.
    State.EndCause = cause;
}

void NoteSysopUser(std::string_view user) {
    State.SysopUser = LogText(user);
}

void NoteSysopDone(CallOutcome outcome, std::string_view id) {
    State.Outcome = outcome;
    State.Id = id;
}

void NoteSavedMessage(const SavedMessage& message) {
    State.Outcome = CallOutcome::Saved;
    State.Lines = message.Lines;
    State.Anonymous = message.Anonymous;
    State.Id = message.Id;
}

void NoteCallWarning(std::string_view text) {
    // Warnings add up, parted by "; ", while a later error replaces the one before.
    if (!State.Warning.empty()) State.Warning += "; ";
    State.Warning += LogText(text);
}

void NoteCallError(std::string_view text) {
    State.Error = LogText(text);
}

void EndWithReason(int code, std::string_view reason) {
    TellSysop(reason);
    // Noted before Halt, which does not return: the handler that writes the line reads the reason
    // from State. The outcome is left alone, so the code decides it unless one was noted.
    NoteCallError(reason);
    Halt(code);
}

void NoteNotifyTrouble(int status, std::string_view id, std::string_view why) {
    // Built apart from State, so that the run's own line keeps its outcome, id and warnings; here
    // the exit field holds the command's status.
    CallLogEntry entry = EntryOfThisRun();
    entry.Outcome = CallOutcome::Notify;
    entry.Exit = status;
    entry.Id = id;
    entry.Warning = LogText(why);
    AppendCallLog(State.Path, entry);
}

void CancelCallLog() {
    State.Path.clear();
}

void CallLogReset() {
    State = CallLogState{};
}
