#include "records/records.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dosfolder.h"
#include "platform/dossave.h"
#include "platform/runerror.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "records/publish.h"
#include "support/render.h"

namespace {

struct RecordsState {
    RecordsSettings Settings;
    // A step of this change's records failed for a reason that may pass
    // (no space): the record of the change stays, for the next run.
    bool LeftUndone = false;
};
RecordsState State;

std::string Failed(const char* what, int err) {
    return std::string(what) + ": " + DosErrorDescription(err);
}

void Publish(const SavedMessage& message) {
    PublishSettings settings{State.Settings.BoardName, State.Settings.FeedId,
                             State.Settings.FeedUrl, State.Settings.PageUrl, State.Settings.Texts};
    for (const std::string& problem : PublishMessage(message, settings, &State.LeftUndone))
        SysopWarning(problem);
}

void MakeCurrent(std::string_view id) {
    int err = SetCurrentMessage(id);
    if (err) SysopWarning(Failed("cannot write archive/CURRENT", err));
    if (DosErrorIsPassing(err)) State.LeftUndone = true;
}

}  // namespace

void SetRecordsSettings(const RecordsSettings& settings) {
    State.Settings = settings;
}

void SysopWarning(const std::string& text) {
    TellSysop(text);
    NoteCallWarning(text);
}

const RecordsSettings& CurrentRecordsSettings() {
    return State.Settings;
}

namespace {

void RecordSaved(SavedMessage* message) {
    message->Id.clear();
    if (State.Settings.Keep > 0) {
        if (int err = ArchiveMessage(message)) {
            message->Id.clear();
            SysopWarning(Failed("cannot keep the message in archive/", err));
        } else {
            MakeCurrent(message->Id);
        }
    } else if (DosIsFolder(ArchiveFolderName)) {
        MakeCurrent("");
    }
    if (int err =
            PruneArchive(State.Settings.Keep, message->When.EpochSeconds, State.Settings.Hold))
        SysopWarning(Failed("cannot prune archive/", err));
    Publish(*message);
}

void RecordRemoved(std::string_view id) {
    if (!id.empty())
        if (int err = MarkTakenDown(id, true))
            SysopWarning(Failed("cannot mark the message taken down in archive/", err));
    MakeCurrent("");
    Publish(SavedMessage{});
}

void RecordRestored(const SavedMessage& message) {
    if (int err = MarkTakenDown(message.Id, false))
        SysopWarning(Failed("cannot clear archive/'s mark", err));
    MakeCurrent(message.Id);
    Publish(message);
}

}  // namespace

void RecordChange(MessageChange change, SavedMessage* message) {
    // A held message changes nothing a caller sees; a rejected one neither.
    if (change == MessageChange::Held) return;
    if (change == MessageChange::Rejected) {
        if (int err = MarkTakenDown(message->Id, true))
            SysopWarning(Failed("cannot mark the message taken down in archive/", err));
        if (int err = MarkWaiting(message->Id, false))
            SysopWarning(Failed("cannot clear archive/'s waiting mark", err));
        return;
    }
    // When the message changed, for the feed: a save's own time, else now.
    std::string when =
        change == MessageChange::Saved ? message->Time : FormatLogTime(ClockLocalNow());
    if (State.Settings.Keep > 0 || DosIsFolder(ArchiveFolderName))
        if (int err = SetArchiveLastChange(when))
            SysopWarning(Failed("cannot write archive/CHANGED", err));
    switch (change) {
        case MessageChange::Saved: RecordSaved(message); break;
        case MessageChange::Removed: RecordRemoved(message->Id); break;
        case MessageChange::Restored: RecordRestored(*message); break;
        case MessageChange::Approved:
            if (int err = MarkWaiting(message->Id, false))
                SysopWarning(Failed("cannot clear archive/'s waiting mark", err));
            RecordRestored(*message);
            break;
        case MessageChange::Held:
        case MessageChange::Rejected: break;  // above
    }
}

namespace {

constexpr std::string_view PendingHeader = "tarnwick pending records 1\n";
constexpr const char* const ChangeNames[] = {"saved", "removed",  "restored",
                                             "held",  "approved", "rejected"};
constexpr int ChangeCount = int(sizeof ChangeNames / sizeof ChangeNames[0]);
constexpr size_t MessageMax = 1 << 20;

// The record read back: false for none.
bool ReadPendingRecords(MessageChange* change, std::string* id) {
    std::string text;
    if (DosReadNoFollow(PendingRecordsName, 256, &text)) return false;
    ParsePendingRecords(text, change, id);
    return true;
}

}  // namespace

void ParsePendingRecords(std::string_view text, MessageChange* change, std::string* id) {
    *change = MessageChange::Saved;
    id->clear();
    if (text.substr(0, PendingHeader.size()) != PendingHeader) return;
    std::string line(text.substr(PendingHeader.size()));
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::string word = line.substr(0, line.find(' '));
    for (int i = 0; i < ChangeCount; ++i)
        if (word == ChangeNames[i]) *change = MessageChange(i);
    if (*change != MessageChange::Saved && line.size() > word.size())
        *id = line.substr(word.size() + 1);
    if (!PlausibleMessageId(*id)) id->clear();
}

namespace {

// The newest archived message whose bytes are the file's: the one a save
// that was cut short had made current, if it got that far.
std::string NewestArchivedAs(std::string_view file) {
    for (const ArchiveInfo& e : ListArchive()) {
        std::string archived;
        if (ReadArchivedFile(e.Id, &archived) && archived == file) return e.Id;
    }
    return {};
}

}  // namespace

bool PendingRecordsExist() {
    return DosPendingExists(PendingRecordsName);
}

int StartPendingRecords(MessageChange change, std::string_view id) {
    State.LeftUndone = false;  // this change's records write every form anew
    std::string text(PendingHeader);
    text += ChangeNames[int(change)];
    if (!id.empty()) text += " " + std::string(id);
    text += "\n";
    return DosReplaceFile(PendingRecordsName, text.data(), text.size(), DosLinks::Replace);
}

void EndPendingRecords() {
    DosRemoveFile(PendingRecordsName);
}

void CompletePendingRecords() {
    State.LeftUndone = false;
    MessageChange change;
    std::string id;
    if (!ReadPendingRecords(&change, &id)) return;
    std::string path, file;
    if (!ResolveDosPath(State.Settings.MessageFilePath, &path))
        DosReadWhole(path, MessageMax, &file);
    std::string current;
    if (change == MessageChange::Restored || change == MessageChange::Approved) {
        std::string archived;
        if (ReadArchivedFile(id, &archived) && archived == file) current = id;
        if (!current.empty()) MarkTakenDown(current, false);
        if (!current.empty() && change == MessageChange::Approved) MarkWaiting(current, false);
    } else if (change == MessageChange::Saved) {
        current = NewestArchivedAs(file);
    } else if (!id.empty()) {
        MarkTakenDown(id, true);
    }
    if (DosIsFolder(ArchiveFolderName)) MakeCurrent(current);
    // The message as the archive knows it where it is the current one.
    SavedMessage message;
    std::string why;
    if (current.empty() || !ReadArchivedMessage(current, &message, &why)) message = SavedMessage{};
    message.File = file;
    Publish(message);
    if (!RecordsLeftUndone()) EndPendingRecords();
}

bool RecordsLeftUndone() {
    return State.LeftUndone;
}

void RecordsReset() {
    State = RecordsState{};
}
