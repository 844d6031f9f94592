// A message as the sysop's records take it, built once by the save (or read
// back from the archive for a restore) and handed to the store
// (records/messagestore.h), the archive, the call log and every published
// form: the message file's bytes and the quote record as they were
// written, and what is known of it. The records learn nothing of the
// message from anywhere else. It holds its quote record, 25602 bytes.
#pragma once

#include <string>

#include "platform/clock.h"
#include "support/recallrecord.h"

struct SavedMessage {
    std::string File;        // code page 437; no bytes: no message (taken down, nothing typed)
    RecallRecord Record{};   // the quote record written with it
    int Lines = 0;           // the lines the writer typed
    bool Anonymous = false;  // posted as ANONYMOUS
    std::string RealName;    // code page 437, as the drop file gave it; never published
    int Node = -1;           // -1: not known
    LocalDateTime When;      // when it was saved, where the save is this run's
    std::string Time;        // the same as the log writes it (RFC 3339); empty: not known
    std::string Id;          // its id in the archive; empty where it has none
};
