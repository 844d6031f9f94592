#include "door/messagefile.h"

#include <string>

#include "records/calllog.h"
#include "door/recall.h"
#include "records/records.h"
#include "door/doorsettings.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/runerror.h"
#include "support/doorsys.h"
#include "support/messagetext.h"

namespace {

struct Writer {
    char* Out;
    size_t Size;
    size_t Used = 0;
    void Put(std::string_view text) {
        for (char c : text)
            if (Used < Size) Out[Used++] = c;
    }
    void PutLine(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        Put(a);
        Put(b);
        Put(c);
        Put("\r\n");
    }
};

}  // namespace

size_t BuildMessageFile(const EditorState& message, std::string_view author, char* out, size_t size) {
    if (MessageLine(message, 1) == SaveMark) return 0;
    Writer w{out, size};
    String255 rule("@0E@");
    rule.Append(Repeat('\xCD', 79).View());
    w.PutLine("@CLS@");
    w.PutLine("@01@\xC4\xC4 @0B@Vizuruz ad ive Ziru Vurove left by @0D@", author, " @01@\xC4\xC4");
    w.PutLine(rule.View());
    for (int i = 1; i <= MessageLinesTyped && !(MessageLine(message, i) == SaveMark); ++i)
        w.PutLine("@0F@", WithoutBoardMacros(MessageLine(message, i).View()).View());
    w.PutLine(rule.View());
    w.PutLine("@09@Vizuruz ad ive Ziru Vurove by Kestrix@03@ \xC4 Tarnwick for Linux@0F@");
    w.PutLine(" ");
    w.PutLine(" ");
    w.PutLine("@PAUSE@");
    return w.Used;
}

namespace {

// The paths of the pair and its pending record, and the locks of the folders
// that really hold them, so that nodes saving at once leave whole files from
// one of them. A failure ends the program with the run-time error report.
struct PairPaths {
    std::string Recall, Message, Pending;
};

DosFolderLocks LockPair(PairPaths* paths) {
    std::string why;
    int err = ResolveRecallPath(&paths->Recall, &why);
    if (!why.empty()) SysopWarning(why);
    if (err) RunTimeError(err, "writing", RecallFileName);
    err = ResolveDosPath(Door().MessageFilePath.View(), &paths->Message);
    if (err) RunTimeError(err, "writing", Door().MessageFilePath.View());
    ResolveDosPath(PendingSaveName, &paths->Pending);
    DosFolderLocks locks;
    err = DosLockFoldersOf(paths->Recall, paths->Message, &locks);
    if (err) RunTimeError(err, "locking the folder of", RecallFileName);
    return locks;
}

// A record of a pair that named what no save of this door writes: nothing
// of it was done, and the sysop is to look.
void WarnOfRefusedRecord(const std::string& why) {
    if (why.empty()) return;
    SysopWarning(std::string(PendingSaveName) + " was not obeyed (" + why + "); it is kept as " + PendingSaveName +
                 DosRefusedSuffix + ", and " + RecallFileName +
                 " and the message file may now be from two saves");
}

}  // namespace

int SavedLineCount(const EditorState& message) {
    int n = 0;
    while (n < MessageLinesTyped && !(MessageLine(message, n + 1) == SaveMark)) ++n;
    return n;
}

void ReplaceMessagePair(MessageChange change, std::string_view id, const RecallRecord* record,
                        std::string_view message, void (*whileLocked)(void*), void* context) {
    PairPaths paths;
    DosFolderLocks locks = LockPair(&paths);
    // A change that a killed run left half recorded is brought up to date
    // first; then this one's record, before anything is renamed.
    if (PendingRecordsExist()) CompletePendingRecords();
    if (int err = StartPendingRecords(change, id))
        SysopWarning(std::string("cannot write ") + PendingRecordsName + ": " + DosErrorDescription(err));
    // A removal's mark is made first: a message taken down that the archive
    // could not mark would stay in the feed. Where it cannot be made,
    // nothing changes.
    bool marks = change == MessageChange::Removed && !id.empty();
    if (int err = marks ? MarkTakenDown(id, true) : DosOk) {
        EndPendingRecords();
        DosUnlock(locks);
        RunTimeError(err, "marking the message taken down in", std::string(ArchiveFolderName) + "/" + std::string(id));
    }
    // RECALL.DAT and the message file as one: after any kill both are from
    // one call.
    DosReplacement recall{paths.Recall, record, record ? sizeof *record : 0};
    recall.Remove = record == nullptr;
    recall.Links = DosLinks::FollowOwned;
    DosReplacement file{paths.Message, message.data(), message.size()};
    std::string refused;
    int err = DosReplacePair(paths.Pending, recall, file, &refused);
    WarnOfRefusedRecord(refused);
    // A pair that failed before its first rename left the message current: unmarked again.
    if (err && marks && !DosPendingExists(paths.Pending)) MarkTakenDown(id, false);
    if (!err && whileLocked) whileLocked(context);
    // A pair that the next run completes leaves its records to that run too,
    // and so do records that could not all be written for want of space.
    if (!DosPendingExists(paths.Pending) && !RecordsLeftUndone()) EndPendingRecords();
    DosUnlock(locks);
    if (err) RunTimeError(err, "writing", file.Failed ? Door().MessageFilePath.View() : RecallFileName);
}

void SaveMessage(const EditorState& message) {
    std::string_view author = DropInfo().UserName.View();
    static RecallRecord record;
    BuildRecallRecord(message, author, &record);
    static char content[MessageFileMaxSize];
    size_t size = BuildMessageFile(message, author, content, sizeof content);
    // The message as the records take it, built once: the archive, the log
    // and every published form get it, and nothing else of the door's.
    SavedMessage saved;
    saved.File.assign(content, size);
    saved.Record = &record;
    saved.Lines = SavedLineCount(message);
    saved.Anonymous = Door().PostedAnonymously;
    saved.RealName = std::string(Door().RealName.View());
    saved.Node = DropInfo().NodeNumber;
    saved.When = ClockLocalNow();
    saved.Time = FormatLogTime(saved.When);
    ReplaceMessagePair(
        MessageChange::Saved, {}, &record, saved.File,
        [](void* context) { RecordSavedMessage(static_cast<SavedMessage*>(context)); }, &saved);
    NoteSavedMessage(saved);
}

void CompletePendingSave(bool withRecords) {
    std::string pending;
    if (ResolveDosPath(PendingSaveName, &pending)) return;
    bool records = withRecords && PendingRecordsExist();
    if (!DosPendingExists(pending) && !records) return;
    PairPaths paths;
    DosFolderLocks locks = LockPair(&paths);
    std::string targets[2], refused;
    DosPairTargets(paths.Recall, paths.Message, targets);
    int err = DosCompletePending(paths.Pending, targets, &refused);
    WarnOfRefusedRecord(refused);
    if (!err && records) CompletePendingRecords();
    DosUnlock(locks);
    if (err) RunTimeError(err, "completing the save in", PendingSaveName);
}
