// The archive of saved messages, in archive/ in the door's folder: a folder
// for every saved message, named by its id, "YYYYMMDD-HHMMSS-nN" (local time
// of the save, node N; "-2", "-3"... behind it where one of that name is
// there already), holding the message file's bytes (MESSAGE.BBS), its record
// of the quote store (RECALL.DAT) and who really wrote it, when and where
// (ABOUT.DAT). Each folder is made whole and renamed into place, so that an
// id names a whole message or nothing, and is taken out of sight by one
// rename before it is removed. archive/CURRENT names the message that the
// message file holds now, archive/PRUNED the ids of pruned messages that
// must not be given again. Writers hold the door's folder lock.
//
// Anyone who can write in the door's folder can put things in archive/:
// nothing in it is followed (platform/dosfolder.h). A name that is not a
// real folder with the three files as regular files and a record of its own
// id is no entry: it is not listed, restored, pruned or removed through, and
// --check names it. archive/ itself may be a link the sysop made.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "records/savedmessage.h"
#include "support/bstring.h"
#include "support/recallrecord.h"

constexpr const char* ArchiveFolderName = "archive";
// How many messages the archive keeps unless told (--keep), and at most.
constexpr int DefaultKept = 100;
constexpr int MaxKept = 100000;

// ABOUT.DAT: one record of 348 bytes; numbers low byte first.
struct ArchiveAbout {
    char Signature[8];  // "TWARCH1" and a NUL
    BoundedString<31> Id;
    BoundedString<31> Time;   // as the call log writes it
    uint8_t EpochSeconds[8];  // the moment of the save, for the order of saves
    uint8_t Nanoseconds[4];
    uint8_t Node[2];
    uint8_t Lines[2];
    uint8_t Anonymous;  // 1: posted as ANONYMOUS
    uint8_t Reserved[3];
    String255 RealName;  // code page 437, as the drop file gave it
};
constexpr int ArchiveAboutSize = 348;
static_assert(sizeof(ArchiveAbout) == ArchiveAboutSize,
              "the record is stored as it lies in memory");

ArchiveAbout MakeArchiveAbout(const LocalDateTime& when, int node, std::string_view realName,
                              int lines, bool anonymous);
// The record's fields, read back; false for a record that is not one.
struct ArchiveInfo {
    std::string Id, Time;
    int64_t EpochSeconds = 0;
    int Nanoseconds = 0;
    int Node = 0, Lines = 0;
    bool Anonymous = false;
    std::string RealName;    // code page 437
    bool TakenDown = false;  // the sysop took it down (--remove) and has not restored it
    bool Waiting = false;    // held for the sysop (hold = yes): never shown until approved
};
bool ReadArchiveAbout(const void* data, size_t size, ArchiveInfo* out);

// "20261224-152038-n1".
std::string MakeMessageId(const LocalDateTime& when, int node);

// The message put in the archive under its id (or the first free one after
// it), which *id receives; a DOS error number, or 0.
int ArchiveMessage(std::string_view baseId, std::string_view message, const RecallRecord& record,
                   const ArchiveAbout& about, std::string* id, bool waiting = false);
// The same for a saved message (its time, node and author), whose Id it sets;
// with waiting, the entry is made with its WAITING mark in it (a held
// message: whole and marked, or not there at all).
int ArchiveMessage(SavedMessage* message, bool waiting = false);
// A held message's mark: archive/<id>/WAITING, made or cleared.
int MarkWaiting(std::string_view id, bool waiting);
// Whether the archived message id waits for the sysop.
bool IsWaiting(std::string_view id);
// How many messages wait for the sysop.
int WaitingCount();
constexpr int MaxWaiting = 100;
// The archive's messages, newest first; names that are no entry are left
// out.
std::vector<ArchiveInfo> ListArchive();
// The same, and each message file's bytes in *files, in the same order: one
// visit to each entry.
std::vector<ArchiveInfo> ListArchive(std::vector<std::string>* files);
// The names in archive/ that are neither an entry nor the archive's own
// files, each with what it is.
struct ArchiveProblem {
    std::string Name, Why;
};
std::vector<ArchiveProblem> ArchiveProblems();
// The oldest messages removed until keep are left, and what saves and
// removals that were killed left behind; now (seconds since the epoch) says
// which pruned ids are old enough to be forgotten. A message that waits for
// the sysop is never removed, and with holding (messages are held) it does
// not count toward keep. A DOS error number, or 0.
int PruneArchive(int keep, int64_t now, bool holding = false);
// An archived message: its bytes and quote record; false when id names no
// entry, and *why says what it names. The first reads the message file's
// bytes alone, for the list.
bool ReadArchivedFile(std::string_view id, std::string* message);
bool ReadArchivedMessage(std::string_view id, std::string* message, RecallRecord* record,
                         std::string* why);
// An archived message as a saved one, its quote record with it.
bool ReadArchivedMessage(std::string_view id, SavedMessage* message, std::string* why);
// Which message is current: archive/CURRENT written (empty for none); and
// read back, an id only while the message file still holds that message's
// bytes.
int SetCurrentMessage(std::string_view id);
std::string CurrentMessageId(std::string_view messageFile);
// An entry marked as taken down by --remove, or no longer (--restore): its
// file TAKENDOWN. A DOS error number, or 0.
int MarkTakenDown(std::string_view id, bool takenDown);

// Whether text can be an id (no path in it).
bool PlausibleMessageId(std::string_view text);

// When the message last changed (a save, a removal, a restore), as the log
// writes a time: archive/CHANGED, written by each change under its lock and
// not by the completion of one a killed run left, so that the feed's
// updated never goes back. Empty where it is not known.
int SetArchiveLastChange(std::string_view time);
std::string ArchiveLastChange();

// What archive/CURRENT holds as it is, whether or not an entry or the
// message file agree (for the checks); empty when nothing.
std::string ArchiveCurrentName();

// The newest entry's time, by the archive's order (records/archiveindex.h:
// no record but the index is read); false for none.
bool NewestArchivedTime(int64_t* epochSeconds, int* nanoseconds);
// Each entry, newest first, read one at a time until visit returns false:
// a reader of the newest few reads no more records than those.
void VisitArchiveNewestFirst(const std::function<bool(const ArchiveInfo&)>& visit);

// Why archive/ is not used (empty when it is): a link there that belongs to
// a user who is neither the door's nor root.
std::string ArchiveRefusedLink();

// archive/PRUNED: the ids of pruned messages that are remembered (so that
// none is given again), and when each was saved; one line "ID SECONDS"
// each. The folder is anyone's who can write there: a line that is not
// whole, or whose id could not be one, is left out.
struct PrunedId {
    std::string Id;
    int64_t EpochSeconds = 0;
};
std::vector<PrunedId> ParsePruned(std::string_view text);

// Tests stop a removal after its entry is out of sight (it may end the process).
void SetArchiveRemovalHook(void (*hook)());
// While the store holds the door's lock (holding), the archive's order is
// read and checked once and then kept up to date in memory; it is
// forgotten at each call, since another node may change the archive
// whenever the lock is not held.
void ArchiveHoldOrder(bool holding);
void ArchiveReset();
