// What the door keeps for the sysop of each change to the message: the
// archive (door/archive), which message is current, and the published
// forms (door/publish). Each runs while the door's folder lock of the save,
// removal or restore is still held. A step that cannot be done costs the
// call nothing: its reason goes to the call log and, where standard error is
// not the caller's terminal, to standard error.
#pragma once

#include <string>
#include <string_view>

#include "door/recall.h"

// How many saved messages the archive keeps (0: none).
void SetKeptMessages(int keep);

// After a save: the message archived under a new id, made current, the
// archive pruned and the forms published. Returns the id.
std::string RecordSavedMessage(std::string_view file, const RecallRecord& record, int lines, bool anonymous);
// After --remove: nothing current, the forms as for no message.
void RecordRemovedMessage();
// After --restore: id current and its file published.
void RecordRestoredMessage(std::string_view id, std::string_view file);

// A problem that does not end the run.
void SysopWarning(const std::string& text);
void RecordsReset();
