// tarnwick --check: whether a door folder will work, before a caller finds
// out. One line per check on standard output, each "ok", "warn" or "FAIL"
// and what it found: TARNWICK.CFG, MLOGON.ASC (and every "%" the display
// would take for an escape that is no clear and no colour), the message
// file's path, RECALL.DAT, the folder's lock, and the drop file when one is
// named, with the caller's line it names.
#pragma once

#include <cstdint>

#include "door/options.h"

// Exit code 0 when nothing is FAIL, 1 otherwise.
// The checks, one line each on standard output; returns the exit code (1
// when one failed).
int RunCheck(const DoorOptions& options);

enum class CheckLevel : uint8_t { Ok, Warn, Fail };
void CheckReset();
