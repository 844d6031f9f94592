#include "records/messagestore.h"

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/runerror.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "records/notify.h"
#include "support/recallrecord.h"

namespace {

constexpr size_t MessageMax = 1 << 20;

// The paths of the pair and its pending record, and the locks of the folders
// that really hold them, so that nodes saving at once leave whole files from
// one of them. A failure ends the program with the run-time error report.
struct PairPaths {
    std::string Recall, Message, Pending;
};

const std::string& ConfiguredMessageFile() {
    return CurrentRecordsSettings().MessageFilePath;
}

DosFolderLocks LockPair(PairPaths* paths) {
    std::string why;
    int err = ResolveRecallPath(&paths->Recall, &why);
    if (!why.empty()) SysopWarning(why);
    if (err) RunTimeError(err, "writing", RecallFileName);
    err = ResolveDosPath(ConfiguredMessageFile(), &paths->Message);
    if (err) RunTimeError(err, "writing", ConfiguredMessageFile());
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
    SysopWarning(std::string(PendingSaveName) + " was not obeyed (" + why + "); it is kept as " +
                 PendingSaveName + DosRefusedSuffix + ", and " + RecallFileName +
                 " and the message file may now be from two saves");
}

// What a killed run left, under the locks: the pair's renames, then, with
// withRecords, the records of its change. 0, or the DOS error of the pair.
int CompleteUnderLock(const PairPaths& paths, bool withRecords) {
    std::string targets[2], refused;
    DosPairTargets(paths.Recall, paths.Message, targets);
    int err = DosCompletePending(paths.Pending, targets, &refused);
    WarnOfRefusedRecord(refused);
    if (!err && withRecords && PendingRecordsExist()) CompletePendingRecords();
    return err;
}

// The archive is in the order its saves held the lock, which a clock that
// stands still, or is put back, would not give: a save is never earlier
// than the newest archived one, a nanosecond later where it would be.
LocalDateTime AfterTheNewest(LocalDateTime now) {
    int64_t seconds = 0;
    int nanoseconds = 0;
    if (!NewestArchivedTime(&seconds, &nanoseconds)) return now;
    bool after = now.EpochSeconds > seconds ||
                 (now.EpochSeconds == seconds && now.Nanoseconds > nanoseconds);
    if (after) return now;
    // The newest's second (now's, where the clock stands in it), a
    // nanosecond on.
    LocalDateTime t = now.EpochSeconds == seconds ? now : LocalAt(seconds);
    t.Nanoseconds = nanoseconds + 1;
    if (t.Nanoseconds >= 1000000000) t = LocalAt(seconds + 1);
    return t;
}

// What the change is, decided under the lock: the time of a save, the
// message a removal takes down, the archived message a restore brings back.
// False (and *result says why) where there is nothing to change.
bool Decide(MessageChange change, const PairPaths& paths, ChangeResult* result) {
    SavedMessage& m = result->Message;
    switch (change) {
        case MessageChange::Saved:
        case MessageChange::Held:
            m.When = AfterTheNewest(ClockLocalNow());
            m.Time = FormatLogTime(m.When);
            m.Id.clear();
            if (change == MessageChange::Held && WaitingCount() >= MaxWaiting) {
                result->Outcome = ChangeOutcome::Full;  // nothing is kept
                return false;
            }
            return true;
        case MessageChange::Removed: {
            std::string file = MessageFileNow();
            if (file.empty() && !DosIsFile(paths.Recall)) {
                result->Outcome = ChangeOutcome::NothingToTakeDown;
                return false;
            }
            m = SavedMessage{};
            m.Id = CurrentMessageId(file);
            std::string why;
            if (m.Id.empty() || !ReadArchivedMessage(m.Id, &result->Went, &why)) {
                result->Went.File = file;
                result->Went.Id = m.Id;
            }
            return true;
        }
        case MessageChange::Restored:
        case MessageChange::Approved:
        case MessageChange::Rejected: {
            std::string id = m.Id;
            if (!ReadArchivedMessage(id, &m, &result->Why)) {
                result->Outcome = ChangeOutcome::NoSuchMessage;
                return false;
            }
            // Only a message that waits is approved or rejected.
            if (change != MessageChange::Restored && !IsWaiting(id)) {
                result->Why = "it does not wait for the sysop";
                result->Outcome = ChangeOutcome::NoSuchMessage;
                return false;
            }
            return true;
        }
    }
    return false;
}

}  // namespace

int ResolveRecallPath(std::string* path, std::string* why) {
    std::string named, target;
    if (int err = ResolveDosPath(RecallFileName, &named)) return err;
    unsigned owner = 0;
    if (DosFollowOwnLinks(named, &target, &owner) != DosOk) {
        *why = std::string(RecallFileName) + " is a link made by user " + std::to_string(owner) +
               ", neither the door's user nor root, and is not followed: remove it (rm " +
               DosAbsolutePath(named) + "), or make the link as the door's user";
        return DosAccessDenied;
    }
    *path = named;
    return DosOk;
}

std::string MessageFileNow() {
    std::string path, file;
    if (ResolveDosPath(ConfiguredMessageFile(), &path) || DosReadWhole(path, MessageMax, &file))
        return {};
    return file;
}

ChangeResult ChangeMessage(MessageChange asked, const SavedMessage& message) {
    // A caller's save waits for the sysop where the sysop holds them.
    MessageChange change = asked == MessageChange::Saved && CurrentRecordsSettings().Hold
                               ? MessageChange::Held
                               : asked;
    ChangeResult result;
    result.Message = message;
    SavedMessage& m = result.Message;
    PairPaths paths;
    DosFolderLocks locks = LockPair(&paths);
    ArchiveHoldOrder(true);
    // The lock goes once the change is done, or before a run-time error.
    auto release = [&] {
        ArchiveHoldOrder(false);
        DosUnlock(locks);
    };
    // What a killed run left is brought up to date first, so that the
    // message current now is the one this change meets.
    int err = CompleteUnderLock(paths, true);
    if (!err && !Decide(change, paths, &result)) {
        release();
        return result;
    }
    // A held message goes into the archive alone, whole and marked; a
    // rejected one is marked taken down: neither touches what callers see.
    if (!err && (change == MessageChange::Held || change == MessageChange::Rejected)) {
        int kept = change == MessageChange::Held ? ArchiveMessage(&m, true) : DosOk;
        if (!kept) RecordChange(change, &m);
        release();
        if (kept) RunTimeError(kept, "writing", std::string(ArchiveFolderName) + "/");
        NotifyOfChange(change, m);
        result.Outcome = change == MessageChange::Held ? ChangeOutcome::Held : ChangeOutcome::Done;
        return result;
    }
    if (!err) {
        // This change's record before anything is renamed.
        if (int recorded = StartPendingRecords(change, m.Id))
            SysopWarning(std::string("cannot write ") + PendingRecordsName + ": " +
                         DosErrorDescription(recorded));
        // A removal's mark is made first: a message taken down that the
        // archive could not mark would stay in the feed. Where it cannot be
        // made, nothing changes.
        bool marks = change == MessageChange::Removed && !m.Id.empty();
        if (int marked = marks ? MarkTakenDown(m.Id, true) : DosOk) {
            EndPendingRecords();
            release();
            RunTimeError(marked, "marking the message taken down in",
                         std::string(ArchiveFolderName) + "/" + m.Id);
        }
        // RECALL.DAT and the message file as one: after any kill both are
        // from one change.
        DosReplacement recall{paths.Recall, &m.Record, sizeof m.Record};
        recall.Remove = change == MessageChange::Removed;
        recall.Links = DosLinks::FollowOwned;
        DosReplacement file{paths.Message, m.File.data(), m.File.size()};
        std::string refused;
        err = DosReplacePair(paths.Pending, recall, file, &refused);
        WarnOfRefusedRecord(refused);
        // A pair that failed before its first rename left the message
        // current: unmarked again.
        if (err && marks && !DosPendingExists(paths.Pending)) MarkTakenDown(m.Id, false);
        if (!err) RecordChange(change, &m);
        // A pair that the next run completes leaves its records to that run
        // too, and so do records that could not all be written for want of
        // space.
        if (!DosPendingExists(paths.Pending) && !RecordsLeftUndone()) EndPendingRecords();
        release();
        if (err)
            RunTimeError(err, "writing",
                         file.Failed ? ConfiguredMessageFile() : std::string(RecallFileName));
        NotifyOfChange(change, change == MessageChange::Removed ? result.Went : m);
        return result;
    }
    release();
    RunTimeError(err, "writing",
                 RecallFileName);  // the pair a killed save left could not be completed
}

void CompletePendingSave(bool withRecords) {
    std::string pending;
    if (ResolveDosPath(PendingSaveName, &pending)) return;
    bool records = withRecords && PendingRecordsExist();
    if (!DosPendingExists(pending) && !records) return;
    PairPaths paths;
    DosFolderLocks locks = LockPair(&paths);
    ArchiveHoldOrder(true);
    int err = CompleteUnderLock(paths, withRecords);
    ArchiveHoldOrder(false);
    DosUnlock(locks);
    if (err) RunTimeError(err, "completing the save in", PendingSaveName);
}
