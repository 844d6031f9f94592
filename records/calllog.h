// The call log: one line for each call, and for each of the sysop's commands
// that changes the message, appended to TARNWICK.LOG in the door's folder (or
// the file --log names) in logfmt: key=value, a value with blanks or quotes
// in double quotes, the file in UTF-8. A call's line is written as the door
// ends, whichever way it ends; a log that cannot be written costs the call
// nothing but one line on standard error.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dossave.h"
#include "records/savedmessage.h"

enum class CallOutcome : uint8_t {
    Unset,
    Declined,  // the caller answered N
    Saved,
    Aborted,
    Punted,   // the sysop's ALT-P
    Carrier,  // hang-up, lost carrier, an ending signal
    TimeUsedUp,
    Idle,      // --idle
    Error,     // a run-time error, or a line that cannot be used
    Removed,   // tarnwick --remove
    Restored,  // tarnwick --restore
    Shown,     // --show, the logon step, where it keeps a line (a language file set aside)
    Held,      // a caller's save kept for the sysop (hold = yes)
    Full,      // a save to hold where too many wait: nothing kept
    Approved,  // tarnwick --approve
    Rejected,  // tarnwick --reject
    Limited,   // the caller left a message less than limit hours ago: not asked
    Notify,    // a line of its own: the notify command's trouble
};

const char* CallOutcomeName(CallOutcome outcome);

struct CallLogEntry {
    LocalDateTime Time;
    int Node = -1;               // -1: no node (a sysop's command)
    std::string User;            // UTF-8
    const char* Line = nullptr;  // stdio, fd, telnet, tcp, device, local
    CallOutcome Outcome = CallOutcome::Unset;
    int Exit = 0;
    int Lines = -1;      // a saved message's lines; -1: none
    int Anonymous = -1;  // 1 posted anonymously, 0 not, -1: no message
    std::string Id, Error, Warning;
};

// "2026-12-24T15:20:38+01:00".
std::string FormatLogTime(const LocalDateTime& t);
// The entry's line, with its line end.
std::string FormatCallLogLine(const CallLogEntry& entry);

// --log's value as the door keeps it through its move to its own folder: a
// path made absolute where the door was started, "none", or empty for the
// default.
std::string CallLogOption(const char* given);
// The log file for this run, from that: the path, none (empty), or
// TARNWICK.LOG in the working folder (the door's).
std::string CallLogPath(const std::string& option);

// Appends a line; one line on standard error when it cannot be written.
void AppendCallLog(const std::string& path, const CallLogEntry& entry);
// How the log at path is opened: the door's own TARNWICK.LOG follows only
// the links of the door's user or root (platform/dosfile.h), a log the
// sysop named every link. A link that is not followed is said by
// CallLogRefusedLink (empty when there is none): then nothing is written.
DosLinks CallLogLinks(const std::string& path);
std::string CallLogRefusedLink(const std::string& path);

// The call's own line, written as the door ends: from here on the door
// notes what happens, and the line goes to path (nothing when empty).
void StartCallLog(const std::string& path);
// The caller, once the drop file is read (the node, and the real name in code
// page 437, also for a message posted as ANONYMOUS), and the kind of line
// once it is chosen (stdio, fd, telnet, tcp, device or local).
void NoteCallUser(int node, std::string_view realName);
void NoteCallLine(const char* kind);
void NoteCallOutcome(CallOutcome outcome);
// Why the call ends with exit code 10 where the caller did not hang up:
// TimeUsedUp or Idle (else it is Carrier).
void NoteCallEnd(CallOutcome cause);
// A sysop's command instead of a call: who runs it (the login name), and
// once it is done, what it did to which message.
void NoteSysopUser(std::string_view user);
void NoteSysopDone(CallOutcome outcome, std::string_view id);
void NoteSavedMessage(const SavedMessage& message);
// Something that went wrong without ending the call (an archive or a
// publication that could not be written), or the reason a call could not
// start.
void NoteCallWarning(std::string_view text);
void NoteCallError(std::string_view text);
// The end of a run that cannot go on, with its reason for the sysop: on
// standard error where that reaches the sysop (platform/runerror.h), and in
// the log.
[[noreturn]] void EndWithReason(int code, std::string_view reason);
// A notify command's trouble (records/notify.h), told by its watcher: a
// line of its own, outcome=notify, with who made the change, the command's
// exit status and why.
void NoteNotifyTrouble(int status, std::string_view id, std::string_view why);
// A sysop's command that changed nothing leaves no line.
void CancelCallLog();
void CallLogReset();
