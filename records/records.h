// What the door keeps for the sysop of each change to the message: the
// archive (records/archive), which message is current, and the published
// forms (records/publish). Each runs while the door's folder lock of the save,
// removal or restore is still held. A step that cannot be done costs the
// call nothing: its reason goes to the call log and, where standard error is
// not the caller's terminal, to standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/archive.h"
#include "records/savedmessage.h"
#include "support/render.h"

// What the records know of the board, given by the door at its start: the
// board's name (code page 437), the configured path of the message file,
// and how many saved messages the archive keeps (0: none).
struct RecordsSettings {
    std::string BoardName;
    std::string MessageFilePath;
    int Keep = DefaultKept;
    std::string FeedId;            // the atom feed's tag: URI (--feed-id), or empty
    std::string FeedUrl, PageUrl;  // where the feed and the page are read (--feed-url, --page-url)
    PageTexts Texts = {};          // the page's and the feed's words (a language file's)
    bool Hold = false;             // a caller's save waits for the sysop (hold = yes)
    std::string Notify;            // the command run on every change (records/notify.h)
    int NotifySeconds = 30;        // and how long it may run
};
void SetRecordsSettings(const RecordsSettings& settings);

// The settings as given (the store reads the message file's path here,
// the one place it is kept).
const RecordsSettings& CurrentRecordsSettings();

// Held: a caller's save kept for the sysop (hold = yes), not shown; Approved:
// a held message made current, as a restore makes one; Rejected: a held
// message taken down without ever being shown.
enum class MessageChange : uint8_t { Saved, Removed, Restored, Held, Approved, Rejected };
// What the records keep of a change, once the pair is replaced
// (records/messagestore.h calls it, under the same locks): a save's
// message archived under a new id (which it then holds), made current, the
// archive pruned; a removal's message (by its id, where it is archived)
// marked as taken down, nothing current; a restore's archived message
// current again and no longer taken down. Then every form is published.
void RecordChange(MessageChange change, SavedMessage* message);
// What a change to the message leaves undone when the program is killed
// between the pair's renames and the end of its records: a record of it,
// PUBLISH.PND in the door's folder, is written before the renames and goes
// when the records are done. The next run that has the --publish targets (a
// call, --remove, --restore) brings archive/CURRENT and every form up to
// date from the message file as it then is; --show leaves it.
constexpr const char* PendingRecordsName = "PUBLISH.PND";
// Under the door's folder lock: the record written before a change, and
// taken away after its records are done (a DOS error number, or 0).
int StartPendingRecords(MessageChange change, std::string_view id);
void EndPendingRecords();
// The record's text read: which change, and the id it names where it could
// be one (else empty). A record the door did not write is taken for a save,
// the change that asks least of its completion.
void ParsePendingRecords(std::string_view text, MessageChange* change, std::string* id);
// Under the same lock: a change left undone is completed.
void CompletePendingRecords();
bool PendingRecordsExist();
// Whether a step of the records since the last completion failed for a
// reason that may pass (archive/CURRENT or a form not written for want of
// space): then the record stays, and the next call, --remove or --restore
// writes them again. A lasting refusal is told once and not kept.
bool RecordsLeftUndone();

// A problem that does not end the run.
void SysopWarning(const std::string& text);
void RecordsReset();
