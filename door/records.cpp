#include "door/records.h"

#include <cstdio>

#include "door/archive.h"
#include "door/calllog.h"
#include "door/options.h"
#include "door/publish.h"
#include "door/doorsettings.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dosfolder.h"
#include "platform/dossave.h"
#include "platform/runerror.h"
#include "support/doorsys.h"
#include "support/render.h"

namespace {

struct RecordsState {
    int Keep = DefaultKept;
};
RecordsState State;

std::string Failed(const char* what, int err) { return std::string(what) + ": " + DosErrorDescription(err); }

// The message file published, with what the archive says of the message
// that is current (id; empty: none).
void Publish(std::string_view file, std::string_view id) {
    MessageFacts facts;
    facts.BoardName = std::string(Door().BbsName.View());
    ArchiveInfo info;
    if (!id.empty() && ReadArchivedInfo(id, &info)) facts.Time = info.Time;
    for (const std::string& problem : PublishMessage(file, facts)) SysopWarning(problem);
}

}  // namespace

void SetKeptMessages(int keep) { State.Keep = keep; }

void SysopWarning(const std::string& text) {
    TellSysop(text);
    NoteCallWarning(text);
}

std::string RecordSavedMessage(std::string_view file, const RecallRecord& record, int lines, bool anonymous) {
    LocalDateTime now = ClockLocalNow();
    int node = DropInfo().NodeNumber;
    std::string id;
    if (State.Keep > 0) {
        ArchiveAbout about = MakeArchiveAbout(now, node, Door().RealName.View(), lines, anonymous);
        std::string archived;
        if (int err = ArchiveMessage(MakeMessageId(now, node), file, record, about, &archived)) {
            SysopWarning(Failed("cannot keep the message in archive/", err));
        } else {
            id = archived;
            if (int err = SetCurrentMessage(id)) SysopWarning(Failed("cannot write archive/CURRENT", err));
        }
    } else if (DosIsFolder(ArchiveFolderName)) {
        if (int err = SetCurrentMessage("")) SysopWarning(Failed("cannot write archive/CURRENT", err));
    }
    if (int err = PruneArchive(State.Keep, now.EpochSeconds)) SysopWarning(Failed("cannot prune archive/", err));
    Publish(file, id);
    return id;
}

void RecordRemovedMessage() {
    if (int err = SetCurrentMessage("")) SysopWarning(Failed("cannot write archive/CURRENT", err));
    Publish({}, {});
}

void RecordRestoredMessage(std::string_view id, std::string_view file) {
    if (int err = SetCurrentMessage(id)) SysopWarning(Failed("cannot write archive/CURRENT", err));
    Publish(file, id);
}

namespace {

constexpr std::string_view PendingHeader = "tarnwick pending records 1\n";
constexpr const char* const ChangeNames[] = {"saved", "removed", "restored"};
constexpr size_t MessageMax = 1 << 20;

// The record read back: false for none, or for one the door did not write
// (it is then taken for a save, the change that asks least of it).
bool ReadPendingRecords(MessageChange* change, std::string* id) {
    std::string text;
    if (DosReadNoFollow(PendingRecordsName, 256, &text)) return false;
    *change = MessageChange::Saved;
    id->clear();
    if (text.compare(0, PendingHeader.size(), PendingHeader) != 0) return true;
    std::string line = text.substr(PendingHeader.size());
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::string word = line.substr(0, line.find(' '));
    for (int i = 0; i < 3; ++i)
        if (word == ChangeNames[i]) *change = MessageChange(i);
    if (*change == MessageChange::Restored && line.size() > word.size()) *id = line.substr(word.size() + 1);
    if (!PlausibleMessageId(*id)) id->clear();
    return true;
}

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

bool PendingRecordsExist() { return DosPendingExists(PendingRecordsName); }

int StartPendingRecords(MessageChange change, std::string_view id) {
    std::string text(PendingHeader);
    text += ChangeNames[int(change)];
    if (!id.empty()) text += " " + std::string(id);
    text += "\n";
    return DosReplaceFile(PendingRecordsName, text.data(), text.size(), DosLinks::Replace);
}

void EndPendingRecords() { DosRemoveFile(PendingRecordsName); }

void CompletePendingRecords() {
    MessageChange change;
    std::string id;
    if (!ReadPendingRecords(&change, &id)) return;
    std::string path, file;
    if (!ResolveDosPath(Door().MessageFilePath.View(), &path)) DosReadWhole(path, MessageMax, &file);
    std::string current;
    if (change == MessageChange::Restored) {
        std::string archived;
        if (ReadArchivedFile(id, &archived) && archived == file) current = id;
    } else if (change == MessageChange::Saved) {
        current = NewestArchivedAs(file);
    }
    if (DosIsFolder(ArchiveFolderName))
        if (int err = SetCurrentMessage(current)) SysopWarning(Failed("cannot write archive/CURRENT", err));
    Publish(file, current);
    EndPendingRecords();
}

void RecordsReset() { State = RecordsState{}; }
