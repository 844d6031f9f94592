#include "door/sysop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/doorsettings.h"
#include "platform/cp437.h"
#include "platform/decimal.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/process.h"
#include "platform/runerror.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "records/messagestore.h"
#include "support/colourstr.h"
#include "support/messagetext.h"

namespace {

// Where the list is cut: the terminal's width, else $COLUMNS, else nowhere.
int ListWidth() {
    if (int columns = TerminalColumns(1)) return columns;
    long columns = 0;
    const char* env = std::getenv("COLUMNS");
    if (env && ParseDecimal(env, 10000, &columns) && columns > 0) return int(columns);
    return 0;
}

// A UTF-8 line cut to width characters.
std::string CutTo(const std::string& utf8, int width) {
    if (width <= 0) return utf8;
    int count = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
        if (count++ == width) return utf8.substr(0, i);
    }
    return utf8;
}

int List() {
    // Under the door's folder lock, as the writers of the archive are: no
    // save or prune is half done while it is read.
    std::string recall, why;
    if (int err = ResolveRecallPath(&recall, &why)) {
        SysopWarning(why);
        RunTimeError(err, "locking the folder of", RecallFileName);
    }
    DosFolderLock lock;
    if (int err = DosLockFolderOf(recall, &lock))
        RunTimeError(err, "locking the folder of", RecallFileName);
    std::string current = CurrentMessageId(MessageFileNow());
    int width = ListWidth();
    std::vector<std::string> messages;
    std::vector<ArchiveInfo> entries = ListArchive(&messages);
    if (entries.empty()) std::printf("The archive holds no message.\n");
    // Two lines each, so that the message has the width of the terminal:
    // who and when, then the first line the writer typed.
    for (size_t i = 0; i < entries.size(); ++i) {
        const ArchiveInfo& e = entries[i];
        const std::string& message = messages[i];
        // Every field as glyphs: the record and the message are the
        // callers', and none of their bytes may act on the sysop's terminal.
        std::string author = Cp437ToGlyphs(e.RealName);
        if (e.Anonymous) author += " (anonymous)";
        if (e.TakenDown) author += "  (taken down)";
        if (e.Waiting) author += "  (waiting)";
        std::string who = e.Id + (e.Id == current ? " * " : "   ") + Cp437ToGlyphs(e.Time) +
                          "  node " + std::to_string(e.Node) + "  " + author;
        std::string first = FirstTypedLine(message);
        std::printf(
            "%s\n    %s\n", CutTo(who, width).c_str(),
            CutTo(first.empty() ? "(nothing typed)" : Cp437ToGlyphs(first), width - 4).c_str());
    }
    DosUnlock(lock);
    return ExitOrdinary;
}

// The message current when the store holds the lock is the one taken down.
int Remove() {
    ChangeResult removed = ChangeMessage(MessageChange::Removed, {});
    if (removed.Outcome == ChangeOutcome::NothingToTakeDown) {
        // Taken down already (or never left): nothing changes, nothing is logged.
        CancelCallLog();
        std::printf("There is no message to take down.\n");
        return ExitOrdinary;
    }
    const std::string& id = removed.Message.Id;
    NoteSysopDone(CallOutcome::Removed, id);
    if (id.empty())
        std::printf("The message is taken down.\n");
    else
        std::printf("The message is taken down; the archive keeps it as %s.\n", id.c_str());
    return ExitOrdinary;
}

int Restore(const char* id) {
    SavedMessage restoring;
    restoring.Id = id;
    ChangeResult restored = ChangeMessage(MessageChange::Restored, restoring);
    if (restored.Outcome == ChangeOutcome::NoSuchMessage) {
        EndWithReason(ExitBadCommandLine, std::string("archive/ holds no message ") + id + ": " +
                                              restored.Why + " (tarnwick --list shows them)");
    }
    NoteSysopDone(CallOutcome::Restored, id);
    std::printf("%s is the message for the next caller again.\n", id);
    return ExitOrdinary;
}

// A held message made current (approve) or taken down unseen (reject).
int Judge(const char* id, bool approve) {
    SavedMessage judged;
    judged.Id = id;
    ChangeResult done =
        ChangeMessage(approve ? MessageChange::Approved : MessageChange::Rejected, judged);
    if (done.Outcome == ChangeOutcome::NoSuchMessage) {
        EndWithReason(ExitBadCommandLine, std::string("archive/ holds no waiting message ") + id +
                                              ": " + done.Why + " (tarnwick --list shows them)");
    }
    NoteSysopDone(approve ? CallOutcome::Approved : CallOutcome::Rejected, id);
    if (approve)
        std::printf("%s is the message for the next caller now.\n", id);
    else
        std::printf("%s is rejected: no caller sees it; the archive keeps it, taken down.\n", id);
    return ExitOrdinary;
}

}  // namespace

int JudgeHeldMessage(const char* id, bool approve) {
    NoteSysopUser(LoginName());
    return Judge(id, approve);
}

int ListArchivedMessages() {
    return List();
}

int RemoveCurrentMessage() {
    NoteSysopUser(LoginName());
    return Remove();
}

int RestoreArchivedMessage(const char* id) {
    NoteSysopUser(LoginName());
    return Restore(id);
}
