#include "door/records.h"

#include <cstdio>

#include "door/archive.h"
#include "door/calllog.h"
#include "door/options.h"
#include "door/publish.h"
#include "door/statusbar.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/runerror.h"
#include "support/doorsys.h"

namespace {

struct RecordsState {
    int Keep = DefaultKept;
};
RecordsState State;

std::string Failed(const char* what, int err) { return std::string(what) + ": " + DosErrorDescription(err); }

void Publish(std::string_view file, bool hasMessage) {
    for (const std::string& problem : PublishMessage(file, hasMessage)) SysopWarning(problem);
}

}  // namespace

void SetKeptMessages(int keep) { State.Keep = keep; }

void SysopWarning(const std::string& text) {
    // Where the run-time error report would go: not the caller's terminal.
    if (RunTimeErrorToStderr()) std::fprintf(stderr, "tarnwick: %s\n", text.c_str());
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
    Publish(file, true);
    return id;
}

void RecordRemovedMessage() {
    if (int err = SetCurrentMessage("")) SysopWarning(Failed("cannot write archive/CURRENT", err));
    Publish({}, false);
}

void RecordRestoredMessage(std::string_view id, std::string_view file) {
    if (int err = SetCurrentMessage(id)) SysopWarning(Failed("cannot write archive/CURRENT", err));
    Publish(file, true);
}

void RecordsReset() { State = RecordsState{}; }
