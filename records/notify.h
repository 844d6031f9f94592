// The sysop's command run on every change of the message (notify =
// COMMAND ARGS): a save, a held save, a removal, a restore, an approval and
// a rejection, each once the store has let its locks go. Its words are the
// sysop's alone, split as TARNWICK_OPTIONS is (quotes honoured, no shell);
// nothing a caller typed is ever one of them. Its standard input is the
// changed message's JSON form (for a removal or a rejection, the message
// that went), its environment holds TARNWICK_CHANGE (the log's outcome
// word) and TARNWICK_ID (the message's id; empty for one never archived).
// It runs detached (platform/detached.h): neither the caller nor the board
// waits for it, and what went wrong with it is one warning line in the log.
#pragma once

#include <string>

#include "records/records.h"
#include "records/savedmessage.h"

// The command as the settings give it; empty: none. A change of a run that
// has none costs nothing.
void NotifyOfChange(MessageChange change, const SavedMessage& message);
// The environment's word for a change.
const char* ChangeWord(MessageChange change);
