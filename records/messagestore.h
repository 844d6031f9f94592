// The one way the message for the next caller changes. A save, a removal
// and a restore are each one call that says its kind: under the locks of
// the door's folder and the message file's, the store completes what a
// killed run left, decides the change's id and time, writes the record of
// what is pending, replaces RECALL.DAT and the message file as one
// (platform/dossave.h), then archives, marks and publishes
// (records/records.h). So the archive's order, the feed's and archive/
// CURRENT agree with the order in which changes held the lock, and a
// removal takes down the message that is current when it holds it.
//
// A failure of the pair ends the program with the run-time error report,
// neither file changed; a failure of the records costs the change nothing
// but a warning.
#pragma once

#include <cstdint>
#include <string>

#include "records/records.h"
#include "records/savedmessage.h"

// The record of a pending pair, in the door's folder beside RECALL.DAT.
constexpr const char* PendingSaveName = "SAVE.PND";

enum class ChangeOutcome : uint8_t {
    Done,
    NothingToTakeDown,  // a removal with no message and no quote store: nothing changed
    NoSuchMessage,      // a restore of an id the archive holds no message of (an approval or a
                        // rejection of one that does not wait): nothing changed
    Held,               // a save kept for the sysop (hold = yes): nothing a caller sees changed
    Full,               // a save to hold where MaxWaiting wait already: nothing kept
};

struct ChangeResult {
    ChangeOutcome Outcome = ChangeOutcome::Done;
    // The message as changed: a save's with the time and id the store gave
    // it, the id of the message a removal took down (empty where it was
    // never archived), the archived message a restore made current.
    SavedMessage Message;
    std::string Why;  // NoSuchMessage: why the archive has none
    // A removal's: the message it took down, as the archive has it (or the
    // message file's bytes alone, where it was never archived).
    SavedMessage Went;
};

// message: for a save, the message as written (File, Record, Lines,
// Anonymous, RealName, Node); for a restore, the archived message's Id; for
// a removal, nothing.
ChangeResult ChangeMessage(MessageChange change, const SavedMessage& message);

// A save killed between its renames left the record of the pair: its
// renames are made now, before either file is read; with withRecords, a
// change whose records were cut short is completed too.
void CompletePendingSave(bool withRecords);

// The file RECALL.DAT names: where it is a link, the link is followed only
// when the door's user or root made it (platform/dosfile.h,
// DosFollowOwnLinks). Else 5, and *why says whose link it is and what to do.
int ResolveRecallPath(std::string* path, std::string* why);

// The message file's bytes as they are now; empty when there is none.
std::string MessageFileNow();
