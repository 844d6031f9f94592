// The archive of saved messages, in archive/ in the door's folder: a folder
// for every saved message, named by its id, "YYYYMMDD-HHMMSS-nN" (local time
// of the save, node N; "-2", "-3"... behind it where one of that name is
// there already), holding the message file's bytes (MESSAGE.BBS), its record
// of the quote store (RECALL.DAT) and who really wrote it, when and where
// (ABOUT.DAT). Each folder is made whole and renamed into place, so that an
// id names a whole message or nothing. archive/CURRENT names the message
// that the message file holds now. Writers hold the door's folder lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/recall.h"
#include "platform/clock.h"
#include "support/bstring.h"

constexpr const char* ArchiveFolderName = "archive";

// ABOUT.DAT: one record of 348 bytes; numbers low byte first.
struct ArchiveAbout {
    char Signature[8];          // "TWARCH1" and a NUL
    BoundedString<31> Id;
    BoundedString<31> Time;      // as the call log writes it
    uint8_t EpochSeconds[8];     // the moment of the save, for the order of saves
    uint8_t Nanoseconds[4];
    uint8_t Node[2];
    uint8_t Lines[2];
    uint8_t Anonymous;           // 1: posted as ANONYMOUS
    uint8_t Reserved[3];
    String255 RealName;          // code page 437, as the drop file gave it
};
constexpr int ArchiveAboutSize = 348;
static_assert(sizeof(ArchiveAbout) == ArchiveAboutSize, "the record is stored as it lies in memory");

ArchiveAbout MakeArchiveAbout(const LocalDateTime& when, int node, std::string_view realName, int lines,
                              bool anonymous);
// The record's fields, read back; false for a record that is not one.
struct ArchiveInfo {
    std::string Id, Time;
    int64_t EpochSeconds = 0;
    int Nanoseconds = 0;
    int Node = 0, Lines = 0;
    bool Anonymous = false;
    std::string RealName;  // code page 437
};
bool ReadArchiveAbout(const void* data, size_t size, ArchiveInfo* out);

// "20261224-152038-n1".
std::string MakeMessageId(const LocalDateTime& when, int node);

// The message put in the archive under its id (or the first free one after
// it), which *id receives; a DOS error number, or 0.
int ArchiveMessage(std::string_view baseId, std::string_view message, const RecallRecord& record,
                   const ArchiveAbout& about, std::string* id);
// The archive's messages, newest first; entries that are not whole are left
// out.
std::vector<ArchiveInfo> ListArchive();
// The oldest messages removed until keep are left (the temporary folders of
// saves that were killed too); a DOS error number, or 0.
int PruneArchive(int keep);
// An archived message: its bytes and quote record; false when id names none.
// The first reads the message file's bytes alone, for the list.
bool ReadArchivedFile(std::string_view id, std::string* message);
bool ReadArchivedMessage(std::string_view id, std::string* message, RecallRecord* record);
// Which message is current: archive/CURRENT written (empty for none); and
// read back, an id only while the message file still holds that message's
// bytes.
int SetCurrentMessage(std::string_view id);
std::string CurrentMessageId(std::string_view messageFile);
// Whether text can be an id (no path in it).
bool PlausibleMessageId(std::string_view text);
