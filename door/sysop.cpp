#include "door/sysop.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/archive.h"
#include "door/calllog.h"
#include "door/messagefile.h"
#include "door/records.h"
#include "door/statusbar.h"
#include "platform/cp437.h"
#include "platform/decimal.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/process.h"
#include "platform/runerror.h"
#include "support/colourstr.h"

namespace {

constexpr size_t MessageMax = 1 << 20;

// The message file as it is now; empty when there is none.
std::string CurrentFile() {
    std::string path, file;
    if (ResolveDosPath(Door().MessageFilePath.View(), &path) || DosReadWhole(path, MessageMax, &file)) return {};
    return file;
}

// The first line the caller typed: the fourth of the file, after the clear,
// the header and the rule, without its colour codes or controls.
std::string FirstLine(const std::string& file) {
    size_t at = 0;
    for (int skip = 0; skip < 3 && at != std::string::npos; ++skip) {
        at = file.find('\n', at);
        if (at != std::string::npos) ++at;
    }
    if (at == std::string::npos || at >= file.size()) return {};
    std::string line = file.substr(at, file.find_first_of("\r\n", at) - at);
    std::string shown;
    for (char c : std::string(StripColourCodes(line).View()))
        if (static_cast<unsigned char>(c) >= 32) shown.push_back(c);
    return std::string(TrimRight(shown).View());
}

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

[[noreturn]] void List() {
    // Under the door's folder lock, as the writers of the archive are: no
    // save or prune is half done while it is read.
    std::string recall;
    ResolveDosPath(RecallFileName, &recall);
    DosFolderLock lock;
    if (int err = DosLockFolderOf(recall, &lock)) RunTimeError(err, "locking the folder of", RecallFileName);
    std::string current = CurrentMessageId(CurrentFile());
    int width = ListWidth();
    for (const ArchiveInfo& e : ListArchive()) {
        std::string message;
        ReadArchivedFile(e.Id, &message);
        // Every field as glyphs: the record and the message are the
        // callers', and none of their bytes may act on the sysop's terminal.
        std::string author = Cp437ToGlyphs(e.RealName);
        if (e.Anonymous) author += " (anonymous)";
        std::string line = e.Id + (e.Id == current ? " * " : "   ") + Cp437ToGlyphs(e.Time) + "  node " +
                           std::to_string(e.Node) + "  " + author + "  " + Cp437ToGlyphs(FirstLine(message));
        std::printf("%s\n", CutTo(line, width).c_str());
    }
    DosUnlock(lock);
    Halt(ExitOrdinary);
}

void AfterRemoval(void*) { RecordRemovedMessage(); }

[[noreturn]] void Remove() {
    std::string id = CurrentMessageId(CurrentFile());
    ReplaceMessagePair(MessageChange::Removed, {}, nullptr, {}, AfterRemoval, nullptr);
    NoteSysopDone(CallOutcome::Removed, id);
    if (id.empty())
        std::printf("The message is taken down.\n");
    else
        std::printf("The message is taken down; the archive keeps it as %s.\n", id.c_str());
    Halt(ExitOrdinary);
}

struct Restoring {
    std::string Id, File;
};

void AfterRestore(void* context) {
    auto* r = static_cast<Restoring*>(context);
    RecordRestoredMessage(r->Id, r->File);
}

[[noreturn]] void Restore(const char* id) {
    static RecallRecord record;
    Restoring restoring{id, {}};
    std::string why;
    if (!ReadArchivedMessage(id, &restoring.File, &record, &why)) {
        EndWithReason(ExitBadCommandLine, std::string("archive/ holds no message ") + id + ": " + why +
                                              " (tarnwick --list shows them)");
    }
    ReplaceMessagePair(MessageChange::Restored, id, &record, restoring.File, AfterRestore, &restoring);
    NoteSysopDone(CallOutcome::Restored, id);
    std::printf("%s is the message for the next caller again.\n", id);
    Halt(ExitOrdinary);
}

}  // namespace

void RunSysopCommand(const DoorOptions& options) {
    if (options.List) List();
    NoteSysopUser(LoginName());
    if (options.Remove) Remove();
    Restore(options.Restore);
}
