#include "door/archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "door/calllog.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"

namespace {

constexpr char AboutSignature[8] = {'T', 'W', 'A', 'R', 'C', 'H', '1', '\0'};
constexpr const char* MessageName = "MESSAGE.BBS";
constexpr const char* RecallName = "RECALL.DAT";
constexpr const char* AboutName = "ABOUT.DAT";
constexpr const char* CurrentName = "CURRENT";
constexpr size_t ArchivedMessageMax = 1 << 20;
constexpr int MaxSuffix = 999;

void PutLittle(uint8_t* out, int bytes, uint64_t value) {
    for (int i = 0; i < bytes; ++i) out[i] = uint8_t(value >> (8 * i));
}
uint64_t GetLittle(const uint8_t* in, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(in[i]) << (8 * i);
    return value;
}

std::string Folder() { return std::string(ArchiveFolderName); }
std::string EntryPath(std::string_view id) { return Folder() + "/" + std::string(id); }

bool ReadInfo(const std::string& entry, ArchiveInfo* info) {
    std::string about;
    return DosReadWhole(entry + "/" + AboutName, ArchiveAboutSize, &about) == DosOk &&
           ReadArchiveAbout(about.data(), about.size(), info);
}

bool Newer(const ArchiveInfo& a, const ArchiveInfo& b) {
    if (a.EpochSeconds != b.EpochSeconds) return a.EpochSeconds > b.EpochSeconds;
    if (a.Nanoseconds != b.Nanoseconds) return a.Nanoseconds > b.Nanoseconds;
    return a.Id > b.Id;
}

}  // namespace

ArchiveAbout MakeArchiveAbout(const LocalDateTime& when, int node, std::string_view realName, int lines,
                              bool anonymous) {
    ArchiveAbout about{};
    std::memcpy(about.Signature, AboutSignature, sizeof AboutSignature);
    PutLittle(about.EpochSeconds, 8, uint64_t(when.EpochSeconds));
    PutLittle(about.Nanoseconds, 4, uint32_t(when.Nanoseconds));
    PutLittle(about.Node, 2, uint16_t(node));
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
    std::snprintf(id, sizeof id, "%04d%02d%02d-%02d%02d%02d-n%d", t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second,
                  node);
    return id;
}

bool PlausibleMessageId(std::string_view text) {
    if (text.empty() || text.size() > 31 || text[0] == '.') return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

int ArchiveMessage(std::string_view baseId, std::string_view message, const RecallRecord& record,
                   const ArchiveAbout& about, std::string* id) {
    if (int err = DosEnsureFolder(Folder())) return err;
    for (int n = 1; n <= MaxSuffix; ++n) {
        std::string candidate(baseId);
        if (n > 1) candidate += "-" + std::to_string(n);
        ArchiveAbout named = about;
        named.Id.Assign(candidate);
        DosReplacement files[3] = {{MessageName, message.data(), message.size()},
                                   {RecallName, &record, sizeof record},
                                   {AboutName, &named, sizeof named}};
        bool taken = false;
        int err = DosMakeFolderWith(EntryPath(candidate), files, 3, &taken);
        if (err) return err;
        if (!taken) {
            *id = candidate;
            return DosOk;
        }
    }
    return DosAccessDenied;
}

std::vector<ArchiveInfo> ListArchive() {
    std::vector<ArchiveInfo> entries;
    for (const std::string& name : DosFolderNames(Folder())) {
        ArchiveInfo info;
        if (PlausibleMessageId(name) && ReadInfo(EntryPath(name), &info) && info.Id == name) entries.push_back(info);
    }
    std::sort(entries.begin(), entries.end(), Newer);
    return entries;
}

int PruneArchive(int keep) {
    if (!DosIsFolder(Folder())) return DosOk;
    std::vector<ArchiveInfo> entries = ListArchive();
    for (size_t i = size_t(keep < 0 ? 0 : keep); i < entries.size(); ++i)
        if (int err = DosRemoveFolder(EntryPath(entries[i].Id))) return err;
    // What a save killed while it made its folder left.
    for (const std::string& name : DosFolderNames(Folder()))
        if (name.size() > 8 && name[0] == '.' && name != "." && name != ".." && DosIsFolder(EntryPath(name)))
            DosRemoveFolder(EntryPath(name));
    return DosOk;
}

bool ReadArchivedFile(std::string_view id, std::string* message) {
    return PlausibleMessageId(id) &&
           DosReadWhole(EntryPath(id) + "/" + MessageName, ArchivedMessageMax, message) == DosOk;
}

bool ReadArchivedMessage(std::string_view id, std::string* message, RecallRecord* record) {
    ArchiveInfo info;
    std::string recall;
    if (!PlausibleMessageId(id) || !ReadInfo(EntryPath(id), &info) || info.Id != id) return false;
    if (!ReadArchivedFile(id, message)) return false;
    if (DosReadWhole(EntryPath(id) + "/" + RecallName, sizeof *record, &recall) || recall.size() != sizeof *record)
        return false;
    std::memcpy(record, recall.data(), sizeof *record);
    return true;
}

int SetCurrentMessage(std::string_view id) {
    if (int err = DosEnsureFolder(Folder())) return err;
    return DosReplaceFile(Folder() + "/" + CurrentName, id.data(), id.size());
}

std::string CurrentMessageId(std::string_view messageFile) {
    std::string id, archived;
    if (DosReadWhole(Folder() + "/" + CurrentName, 64, &id) || !PlausibleMessageId(id)) return {};
    if (!ReadArchivedFile(id, &archived) || archived != messageFile) return {};
    return id;
}
