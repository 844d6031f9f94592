#include "records/archive.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/dosfile.h"
#include "platform/dosfolder.h"
#include "platform/dossave.h"
#include "records/archiveindex.h"
#include "records/calllog.h"

namespace {

constexpr char AboutSignature[8] = {'T', 'W', 'A', 'R', 'C', 'H', '1', '\0'};
constexpr const char* MessageName = "MESSAGE.BBS";
constexpr const char* RecallName = "RECALL.DAT";
constexpr const char* AboutName = "ABOUT.DAT";
constexpr const char* ChangedName = "CHANGED";
constexpr const char* CurrentName = "CURRENT";
constexpr const char* PrunedName = "PRUNED";
constexpr const char* TakenDownName = "TAKENDOWN";
constexpr const char* WaitingName = "WAITING";
constexpr const char* GoneSuffix = ".gone";
constexpr size_t ArchivedMessageMax = 1 << 20;
constexpr size_t PrunedMaxBytes = 1 << 20;
constexpr int MaxSuffix = 999;
// How long the id of a pruned message is remembered: a clock can give the
// same second again, put back an hour in autumn or to another zone.
constexpr int64_t PrunedKeptSeconds = 26 * 3600;

struct ArchiveState {
    void (*RemovalHook)() = nullptr;
    // The order as this run knows it while it holds the door's lock: read
    // and checked once a change, then kept up to date by the change itself.
    std::vector<IndexedEntry> Order;
    bool OrderKnown = false;
    std::vector<IndexedEntry> Read;  // the order read where it is not kept
    bool IndexCurrent = false;       // archive/INDEX holds Order, as this hold read or wrote it
    bool Holding = false;            // the store holds the lock: the order may be kept
    bool LeftoversSeen = true;       // the last look at the names found a killed run's leftovers
};
ArchiveState State;

void PutLittle(uint8_t* out, int bytes, uint64_t value) {
    for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}
uint64_t GetLittle(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(in[i]) << (8 * i);
    return value;
}

std::string Folder() {
    return std::string(ArchiveFolderName);
}
std::string EntryPath(std::string_view id) {
    return Folder() + "/" + std::string(id);
}

// archive/ itself may be a link the sysop made (to another disk); another
// user's link there is not followed (platform/dosfile.h, DosFollowOwnLinks).
bool ArchiveLinkRefused() {
    std::string target;
    return DosFollowOwnLinks(Folder(), &target) != DosOk;
}

// archive/ opened for a while: nothing inside it is followed
// (platform/dosfolder.h).
struct OpenArchive {
    int Fd = -1;
    OpenArchive() {
        if (!ArchiveLinkRefused()) DosOpenFolder(Folder(), &Fd);
    }
    ~OpenArchive() { DosCloseFolder(Fd); }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;
    bool Open() const { return Fd >= 0; }
};

// The entry named name, when it is one: a real folder holding the three
// files as regular files, its record naming it (else *why says what it is);
// its record and marks, and with file the message file's bytes too, read
// through the same descriptor of the entry.
bool ReadEntry(int archive, const std::string& name, ArchiveInfo* info, std::string* why,
               std::string* file = nullptr) {
    int entry = -1;
    if (DosOpenFolderIn(archive, name, &entry)) {
        *why = DosEntryKindIn(archive, name) == DosEntryKind::Missing ? "there is no such entry"
                                                                      : "it is a link or no folder";
        return false;
    }
    bool ok = false;
    std::string about;
    // One listing says what each file is; the reads then need no look of
    // their own.
    std::vector<DosNamedKind> kinds = DosKindsIn(entry);
    if (KindIn(kinds, MessageName) != DosEntryKind::File ||
        KindIn(kinds, RecallName) != DosEntryKind::File ||
        KindIn(kinds, AboutName) != DosEntryKind::File)
        *why = "its files are not all there as regular files";
    else if (DosReadListedIn(entry, AboutName, ArchiveAboutSize + 1, &about) ||
             !ReadArchiveAbout(about.data(), about.size(), info) || info->Id != name)
        *why = "its ABOUT.DAT is no record of it";
    else
        ok = true;
    if (ok) info->TakenDown = KindIn(kinds, TakenDownName) == DosEntryKind::File;
    if (ok) info->Waiting = KindIn(kinds, WaitingName) == DosEntryKind::File;
    if (ok && file) DosReadListedIn(entry, MessageName, ArchivedMessageMax, file);
    DosCloseFolder(entry);
    return ok;
}

bool Newer(const ArchiveInfo& a, const ArchiveInfo& b) {
    if (a.EpochSeconds != b.EpochSeconds) return a.EpochSeconds > b.EpochSeconds;
    if (a.Nanoseconds != b.Nanoseconds) return a.Nanoseconds > b.Nanoseconds;
    return a.Id > b.Id;
}

std::vector<ArchiveInfo> Entries(const OpenArchive& archive,
                                 std::vector<std::string>* files = nullptr) {
    std::vector<ArchiveInfo> entries;
    if (!archive.Open()) return entries;
    std::vector<std::string> read;
    for (const std::string& name : DosNamesIn(archive.Fd)) {
        ArchiveInfo info;
        std::string why, file;
        if (!PlausibleMessageId(name) ||
            !ReadEntry(archive.Fd, name, &info, &why, files ? &file : nullptr))
            continue;
        entries.push_back(info);
        if (files) read.push_back(std::move(file));
    }
    if (files) {
        // The files in the entries' order, once that is known.
        std::vector<size_t> order(entries.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return Newer(entries[a], entries[b]); });
        std::vector<ArchiveInfo> sorted;
        files->clear();
        for (size_t i : order) {
            sorted.push_back(std::move(entries[i]));
            files->push_back(std::move(read[i]));
        }
        return sorted;
    }
    std::sort(entries.begin(), entries.end(), Newer);
    return entries;
}

// The hidden folder a save makes before its entry is whole
// (".ID.XXXXXX"), or a removal leaves when it is cut short (".ID.gone").
bool IsLeftover(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return false;
    size_t dot = name.find('.', 1);
    if (dot == std::string::npos || !PlausibleMessageId(name.substr(1, dot - 1))) return false;
    std::string tail = name.substr(dot);
    if (tail == GoneSuffix) return true;
    if (tail.size() != 7) return false;
    for (size_t i = 1; i < tail.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(tail[i]))) return false;
    return true;
}

// The files archive/ holds of its own, beside the entries.
bool IsArchiveOwnFile(const std::string& name) {
    return name == CurrentName || name == PrunedName || name == ChangedName ||
           name == ArchiveIndexName;
}

// A temporary file of a write of one of them that was killed before its rename.
bool IsOwnFileTemp(const std::string& name) {
    for (const char* own : {CurrentName, PrunedName, ChangedName, ArchiveIndexName})
        if (DosIsTempOf(name, own)) return true;
    return false;
}

// The folder's names that could be entries' (no look at what each is: the
// index, or its rebuild, says).
std::vector<std::string> EntryNames(int archive) {
    std::vector<std::string> names;
    State.LeftoversSeen = false;
    for (std::string& name : DosNamesIn(archive)) {
        bool own = IsArchiveOwnFile(name);
        if (!own && PlausibleMessageId(name))
            names.push_back(std::move(name));
        else if (!own && name[0] == '.' && name != "." && name != "..")
            State.LeftoversSeen = true;
    }
    return names;
}

constexpr size_t ArchiveIndexMaxBytes = 8 << 20;  // 100,000 entries with room to spare

int WriteIndex(const std::vector<IndexedEntry>& order) {
    if (State.Holding) State.Order = order, State.OrderKnown = true;
    std::string text = FormatArchiveIndex(order);
    int err = DosReplaceFile(Folder() + "/" + ArchiveIndexName, text.data(), text.size(),
                             DosLinks::Replace, -1, DosTemps::LeftToCaller);
    if (State.Holding) State.IndexCurrent = err == DosOk;
    return err;
}

ArchiveStamp FolderStamp(int archive) {
    ArchiveStamp stamp;
    if (!DosFolderTimes(archive, &stamp.Seconds, &stamp.Nanoseconds, &stamp.Links)) return {};
    return stamp;
}

// As the lock is let go: the folder as it now is, which the index holds,
// stamped into the index's first line (a line cut short by a kill is no
// stamp, and the next reader reads every name).
void StampIndex() {
    if (!State.Holding || !State.OrderKnown || !State.IndexCurrent) return;
    OpenArchive archive;
    if (!archive.Open()) return;
    ArchiveStamp stamp = FolderStamp(archive.Fd);
    if (stamp.Links == 0) return;
    std::string line = FormatArchiveStamp(stamp);
    DosOverwriteIn(archive.Fd, ArchiveIndexName, line.data(), line.size());
}

// The archive's order, newest first (records/archiveindex.h): the index
// where it holds the folder's names, else made anew from every record, and
// written where the caller holds the door's lock (mayWrite). It lives in
// the archive's state: an archive of many entries is not copied at each
// look.
const std::vector<IndexedEntry>& Order(const OpenArchive& archive, bool mayWrite) {
    if (mayWrite && State.Holding && State.OrderKnown) return State.Order;
    std::vector<IndexedEntry>& order = State.Read;
    order.clear();
    if (!archive.Open()) return order;
    std::string text;
    ArchiveStamp stamp;
    // Anyone who can write in archive/ can write an index, and stamp it as
    // the folder is: a name in it that could be no entry's (a path) makes it
    // no index, so that nothing outside the folder is ever named through it.
    bool read = DosReadIn(archive.Fd, ArchiveIndexName, ArchiveIndexMaxBytes, &text) == DosOk &&
                ParseArchiveIndex(text, &order, &stamp) &&
                std::all_of(order.begin(), order.end(),
                            [](const IndexedEntry& e) { return PlausibleMessageId(e.Id); });
    // The folder as the index's stamp says it was: nothing in it has changed
    // since, and its names need not be read. Else they are, and checked.
    bool valid = read && stamp.Links != 0 && stamp == FolderStamp(archive.Fd);
    std::vector<std::string> names;
    if (valid) {
        State.LeftoversSeen = false;
    } else {
        names = EntryNames(archive.Fd);
        valid = read && IndexMatchesNames(order, names);
    }
    if (valid) {
        if (!std::is_sorted(order.begin(), order.end(), IndexedNewer))
            std::sort(order.begin(), order.end(), IndexedNewer);
        if (mayWrite && State.Holding) State.IndexCurrent = true;
    } else {
        order.clear();
        for (const std::string& name : names) {
            ArchiveInfo info;
            std::string why;
            if (ReadEntry(archive.Fd, name, &info, &why))
                order.push_back({name, info.EpochSeconds, info.Nanoseconds, true, info.Waiting});
            else
                order.push_back({name, 0, 0, false, false});
        }
        std::sort(order.begin(), order.end(), IndexedNewer);
        if (mayWrite) WriteIndex(order);
    }
    if (!mayWrite || !State.Holding) return order;
    State.Order.swap(order);
    State.OrderKnown = true;
    return State.Order;
}

// The order to change and write back: the kept one while the lock is held.
std::vector<IndexedEntry>& OrderToChange(const OpenArchive& archive) {
    const std::vector<IndexedEntry>& order = Order(archive, true);
    if (&order == &State.Order) return State.Order;
    return State.Read;  // the order just read, where none is kept
}

std::vector<PrunedId> ReadPruned(const OpenArchive& archive) {
    std::string text;
    if (!archive.Open() || DosReadIn(archive.Fd, PrunedName, PrunedMaxBytes, &text)) return {};
    return ParsePruned(text);
}

int WritePruned(const std::vector<PrunedId>& pruned) {
    std::string text;
    for (const PrunedId& p : pruned) text += p.Id + " " + std::to_string(p.EpochSeconds) + "\n";
    return DosReplaceFile(Folder() + "/" + PrunedName, text.data(), text.size(), DosLinks::Replace,
                          -1, DosTemps::LeftToCaller);
}

// An entry taken out of sight first, by one rename, then removed: a kill in
// between leaves a hidden leftover that the next prune removes, never a
// part of an entry.
bool IsWaitingIn(int archive, const std::string& id) {
    int entry = -1;
    if (DosOpenFolderIn(archive, id, &entry)) return false;
    bool waiting = DosEntryKindIn(entry, WaitingName) == DosEntryKind::File;
    DosCloseFolder(entry);
    return waiting;
}

int RemoveEntry(int archive, const std::string& id) {
    std::string gone = "." + id + GoneSuffix;
    if (int err = DosRenameIn(archive, id, gone)) return err;
    DosSyncFolder(archive);
    if (State.RemovalHook) State.RemovalHook();
    return DosRemoveFolderIn(archive, gone);
}

}  // namespace

std::vector<PrunedId> ParsePruned(std::string_view text) {
    std::vector<PrunedId> pruned;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) break;  // a last line cut short is no line
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        size_t blank = line.find(' ');
        if (blank == std::string_view::npos) continue;
        std::string_view number = line.substr(blank + 1);
        long long epoch = 0;
        auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), epoch);
        if (error != std::errc() || rest != number.data() + number.size()) continue;
        PrunedId id{std::string(line.substr(0, blank)), epoch};
        if (PlausibleMessageId(id.Id)) pruned.push_back(id);
    }
    return pruned;
}

void SetArchiveRemovalHook(void (*hook)()) {
    State.RemovalHook = hook;
}
void ArchiveHoldOrder(bool holding) {
    StampIndex();
    State.Order.clear();
    State.OrderKnown = false;
    State.IndexCurrent = false;
    State.Holding = holding;
}

void ArchiveReset() {
    State = ArchiveState{};
}

ArchiveAbout MakeArchiveAbout(const LocalDateTime& when, int node, std::string_view realName,
                              int lines, bool anonymous) {
    ArchiveAbout about{};
    std::memcpy(about.Signature, AboutSignature, sizeof AboutSignature);
    PutLittle(about.EpochSeconds, 8, uint64_t(when.EpochSeconds));
    PutLittle(about.Nanoseconds, 4, uint32_t(when.Nanoseconds));
    PutLittle(about.Node, 2, uint16_t(node < 0 ? 0 : node > 65535 ? 65535 : node));
    PutLittle(about.Lines, 2, uint16_t(lines));
    about.Anonymous = anonymous ? 1 : 0;
    about.RealName.Assign(realName);
    about.Time.Assign(FormatLogTime(when));
    return about;
}

bool ReadArchiveAbout(const void* data, size_t size, ArchiveInfo* out) {
    if (size != ArchiveAboutSize) return false;
    ArchiveAbout about;
    std::memcpy(&about, data, sizeof about);
    if (std::memcmp(about.Signature, AboutSignature, sizeof AboutSignature) != 0) return false;
    // A length byte beyond its field is a record made by something else.
    if (about.Id.Length > 31 || about.Time.Length > 31) return false;
    out->Id = std::string(about.Id.View());
    out->Time = std::string(about.Time.View());
    out->EpochSeconds = int64_t(GetLittle(about.EpochSeconds, 8));
    out->Nanoseconds = int(GetLittle(about.Nanoseconds, 4));
    out->Node = int(GetLittle(about.Node, 2));
    out->Lines = int(GetLittle(about.Lines, 2));
    out->Anonymous = about.Anonymous != 0;
    out->RealName = std::string(about.RealName.View());
    return PlausibleMessageId(out->Id);
}

std::string MakeMessageId(const LocalDateTime& t, int node) {
    char id[40];
    std::snprintf(id, sizeof id, "%04d%02d%02d-%02d%02d%02d-n%d", t.Year, t.Month, t.Day, t.Hour,
                  t.Minute, t.Second, node);
    return id;
}

bool PlausibleMessageId(std::string_view text) {
    if (text.empty() || text.size() > 31 || text[0] == '.') return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
              c == '-'))
            return false;
    return true;
}

int ArchiveMessage(std::string_view baseId, std::string_view message, const RecallRecord& record,
                   const ArchiveAbout& about, std::string* id, bool waiting) {
    if (ArchiveLinkRefused()) return DosAccessDenied;
    if (int err = DosEnsureFolder(Folder())) return err;
    // The order as it stands, before the new entry is among the names.
    std::vector<IndexedEntry>& order = OrderToChange(OpenArchive());
    // An id is never given twice: one whose message was pruned stays taken.
    std::vector<PrunedId> pruned = ReadPruned(OpenArchive());
    for (int n = 1; n <= MaxSuffix; ++n) {
        std::string candidate(baseId);
        if (n > 1) candidate += "-" + std::to_string(n);
        bool given = false;
        for (const PrunedId& p : pruned) given = given || p.Id == candidate;
        if (given) continue;
        ArchiveAbout named = about;
        named.Id.Assign(candidate);
        DosReplacement files[4] = {{MessageName, message.data(), message.size()},
                                   {RecallName, &record, sizeof record},
                                   {AboutName, &named, sizeof named},
                                   {WaitingName, "", 0}};
        bool taken = false;
        int err = DosMakeFolderWith(EntryPath(candidate), files, waiting ? 4 : 3, &taken);
        if (err) return err;
        if (!taken) {
            *id = candidate;
            IndexedEntry made{candidate, int64_t(GetLittle(named.EpochSeconds, 8)),
                              int(GetLittle(named.Nanoseconds, 4)), true, waiting};
            // In its place: the order stays sorted without sorting it again.
            order.insert(std::upper_bound(order.begin(), order.end(), made, IndexedNewer),
                         std::move(made));
            WriteIndex(order);  // a failure costs the next reader a rebuild, nothing more
            return DosOk;
        }
    }
    return DosAccessDenied;
}

int SetArchiveLastChange(std::string_view time) {
    if (ArchiveLinkRefused()) return DosAccessDenied;
    if (int err = DosEnsureFolder(Folder())) return err;
    return DosReplaceFile(Folder() + "/" + ChangedName, time.data(), time.size(), DosLinks::Replace,
                          -1, DosTemps::LeftToCaller);
}

std::string ArchiveLastChange() {
    std::string time;
    OpenArchive archive;
    if (!archive.Open() || DosReadIn(archive.Fd, ChangedName, 64, &time)) return {};
    for (char c : time)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != ':' && c != 'T' &&
            c != '+' && c != 'Z' && c != '.')
            return {};  // no time as the door writes one
    return time;
}

std::string ArchiveCurrentName() {
    std::string id;
    OpenArchive archive;
    if (!archive.Open() || DosReadIn(archive.Fd, CurrentName, 64, &id)) return {};
    return id;
}

std::string ArchiveRefusedLink() {
    std::string target;
    unsigned owner = 0;
    if (DosFollowOwnLinks(Folder(), &target, &owner) == DosOk) return {};
    return std::string(ArchiveFolderName) + "/ is a link made by user " + std::to_string(owner) +
           ", neither the door's user nor root, and is not followed";
}

int ArchiveMessage(SavedMessage* message, bool waiting) {
    ArchiveAbout about = MakeArchiveAbout(message->When, message->Node, message->RealName,
                                          message->Lines, message->Anonymous);
    return ArchiveMessage(MakeMessageId(message->When, message->Node), message->File,
                          message->Record, about, &message->Id, waiting);
}

bool IsWaiting(std::string_view id) {
    OpenArchive archive;
    return PlausibleMessageId(id) && archive.Open() && IsWaitingIn(archive.Fd, std::string(id));
}

int WaitingCount() {
    int count = 0;
    for (const IndexedEntry& e : Order(OpenArchive(), true)) count += e.Entry && e.Waiting;
    return count;
}

bool NewestArchivedTime(int64_t* epochSeconds, int* nanoseconds) {
    for (const IndexedEntry& e : Order(OpenArchive(), true)) {
        if (!e.Entry) continue;
        *epochSeconds = e.EpochSeconds;
        *nanoseconds = e.Nanoseconds;
        return true;
    }
    return false;
}

void VisitArchiveNewestFirst(const std::function<bool(const ArchiveInfo&)>& visit) {
    OpenArchive archive;
    // A visitor may look at the archive itself: an order read for this
    // visit alone is its own copy.
    const std::vector<IndexedEntry>& read = Order(archive, true);
    std::vector<IndexedEntry> copy;
    if (&read == &State.Read) copy = read;
    for (const IndexedEntry& e : &read == &State.Read ? copy : read) {
        ArchiveInfo info;
        std::string why;
        if (!e.Entry || !ReadEntry(archive.Fd, e.Id, &info, &why)) continue;
        if (!visit(info)) return;
    }
}

std::vector<ArchiveInfo> ListArchive() {
    return Entries(OpenArchive());
}

std::vector<ArchiveInfo> ListArchive(std::vector<std::string>* files) {
    return Entries(OpenArchive(), files);
}

std::vector<ArchiveProblem> ArchiveProblems() {
    std::vector<ArchiveProblem> problems;
    OpenArchive archive;
    if (!archive.Open()) return problems;
    for (const std::string& name : DosNamesIn(archive.Fd)) {
        if (IsArchiveOwnFile(name)) continue;
        ArchiveInfo info;
        std::string why;
        if (PlausibleMessageId(name) && ReadEntry(archive.Fd, name, &info, &why)) continue;
        if (IsLeftover(name)) {
            if (DosEntryKindIn(archive.Fd, name) == DosEntryKind::Folder)
                continue;  // the next prune removes it
            why = "it is named as a save's leftover but is a link or no folder";
        } else if (!PlausibleMessageId(name)) {
            why = "it is no message's name";
        }
        problems.push_back({name, why});
    }
    return problems;
}

int PruneArchive(int keep, int64_t now, bool holding) {
    OpenArchive archive;
    if (!archive.Open()) return DosOk;
    const std::vector<IndexedEntry>& order = Order(archive, true);
    // The entries left, made only once one goes: a prune that removes
    // nothing copies nothing.
    std::vector<IndexedEntry> left;
    std::vector<PrunedId> pruned = ReadPruned(archive), kept;
    for (const PrunedId& p : pruned)
        if (p.EpochSeconds > now - PrunedKeptSeconds && p.EpochSeconds < now + PrunedKeptSeconds)
            kept.push_back(p);
    bool changed = kept.size() != pruned.size();
    int err = DosOk;
    // The current message is never pruned, wherever it stands in the order.
    std::string current;
    DosReadIn(archive.Fd, CurrentName, 64, &current);
    size_t counted = 0, removed = 0;
    for (const IndexedEntry& e : order) {
        // Only entries count; a name that is none is left alone, and so is
        // the current message wherever it stands.
        // A held message waits for the sysop: it is never pruned, and where
        // messages are held it does not count toward keep (its mark is looked
        // at for the entries that would go, and for every one only then).
        bool waiting = e.Entry && holding && e.Waiting;
        bool within = e.Entry && !waiting && counted++ < size_t(keep < 0 ? 0 : keep);
        if (!holding && e.Entry && !within && e.Waiting) waiting = true;
        if (!e.Entry || waiting || within || e.Id == current || err) {
            if (removed) left.push_back(e);
            continue;
        }
        if (!removed) left.assign(order.begin(), order.begin() + (&e - order.data()));
        // Remembered before it goes: a kill in between wastes an id, never
        // gives one twice.
        kept.push_back({e.Id, e.EpochSeconds});
        if ((err = WritePruned(kept)) == DosOk) err = RemoveEntry(archive.Fd, e.Id);
        if (err) left.push_back(e);
        ++removed;
        changed = false;
    }
    if (removed) WriteIndex(left);
    if (!err && changed) err = WritePruned(kept);
    // What saves and removals that were killed left: hidden folders of their
    // own names, themselves and not links (looked for where the names held
    // any, when the store has just read them).
    if (State.Holding && State.OrderKnown && !State.LeftoversSeen && !removed) return err;
    // And what a killed write of the archive's own files left (their writes
    // leave the look to this one, which reads the folder's names anyway).
    for (const std::string& name : DosNamesIn(archive.Fd)) {
        if (IsLeftover(name) && DosEntryKindIn(archive.Fd, name) == DosEntryKind::Folder)
            DosRemoveFolderIn(archive.Fd, name);
        else if (IsOwnFileTemp(name) && DosEntryKindIn(archive.Fd, name) == DosEntryKind::File)
            DosUnmarkIn(archive.Fd, name);
    }
    return err;
}

bool ReadArchivedFile(std::string_view id, std::string* message) {
    OpenArchive archive;
    int entry = -1;
    if (!PlausibleMessageId(id) || !archive.Open() || DosOpenFolderIn(archive.Fd, id, &entry))
        return false;
    bool ok = DosReadIn(entry, MessageName, ArchivedMessageMax, message) == DosOk;
    DosCloseFolder(entry);
    return ok;
}

namespace {

// An entry whole: its record, the message file's bytes and the quote record.
bool ReadWholeEntry(std::string_view id, ArchiveInfo* info, std::string* message,
                    RecallRecord* record, std::string* why) {
    OpenArchive archive;
    if (!PlausibleMessageId(id)) {
        *why = "it is no message's name";
        return false;
    }
    if (!archive.Open()) {
        *why = "there is no archive/";
        return false;
    }
    if (!ReadEntry(archive.Fd, std::string(id), info, why)) return false;
    int entry = -1;
    std::string recall;
    bool ok = DosOpenFolderIn(archive.Fd, id, &entry) == DosOk &&
              DosReadIn(entry, MessageName, ArchivedMessageMax, message) == DosOk &&
              DosReadIn(entry, RecallName, sizeof *record + 1, &recall) == DosOk &&
              recall.size() == sizeof *record;
    DosCloseFolder(entry);
    if (!ok) {
        *why = "its files cannot be read whole";
        return false;
    }
    std::memcpy(record, recall.data(), sizeof *record);
    return true;
}

}  // namespace

bool ReadArchivedMessage(std::string_view id, std::string* message, RecallRecord* record,
                         std::string* why) {
    ArchiveInfo info;
    return ReadWholeEntry(id, &info, message, record, why);
}

bool ReadArchivedMessage(std::string_view id, SavedMessage* message, std::string* why) {
    ArchiveInfo info;
    *message = SavedMessage{};
    if (!ReadWholeEntry(id, &info, &message->File, &message->Record, why)) return false;
    message->Lines = info.Lines;
    message->Anonymous = info.Anonymous;
    message->RealName = info.RealName;
    message->Node = info.Node;
    message->Time = info.Time;
    message->Id = std::string(id);
    return true;
}

namespace {

// An entry's mark file (TAKENDOWN, WAITING) made or removed.
int SetMark(const OpenArchive& archive, std::string_view id, const char* mark, bool on) {
    int entry = -1;
    if (!PlausibleMessageId(id) || !archive.Open()) return DosPathNotFound;
    if (int err = DosOpenFolderIn(archive.Fd, id, &entry)) return err;
    int err = on ? DosMarkIn(entry, mark) : DosUnmarkIn(entry, mark);
    DosCloseFolder(entry);
    return err;
}

}  // namespace

int MarkWaiting(std::string_view id, bool waiting) {
    OpenArchive archive;
    if (int err = SetMark(archive, id, WaitingName, waiting)) return err;
    // The index says so too (it is written under the lock the marker holds).
    std::vector<IndexedEntry>& order = OrderToChange(archive);
    for (IndexedEntry& e : order) {
        if (e.Id != id || e.Waiting == waiting) continue;
        e.Waiting = waiting;
        WriteIndex(order);
        break;
    }
    return DosOk;
}

int MarkTakenDown(std::string_view id, bool takenDown) {
    return SetMark(OpenArchive(), id, TakenDownName, takenDown);
}

int SetCurrentMessage(std::string_view id) {
    if (ArchiveLinkRefused()) return DosAccessDenied;
    if (int err = DosEnsureFolder(Folder())) return err;
    return DosReplaceFile(Folder() + "/" + CurrentName, id.data(), id.size(), DosLinks::Replace, -1,
                          DosTemps::LeftToCaller);
}

std::string CurrentMessageId(std::string_view messageFile) {
    std::string id, archived;
    OpenArchive archive;
    if (!archive.Open() || DosReadIn(archive.Fd, CurrentName, 64, &id) || !PlausibleMessageId(id))
        return {};
    if (!ReadArchivedFile(id, &archived) || archived != messageFile) return {};
    return id;
}
