// A caller's turn (limit = HOURS): a caller who left a message less than
// HOURS ago, saved, held, rejected or taken down, is not asked the opening
// question but told when the next one may be left. The archive is what is
// counted, newest first and no further back than the window; a caller is
// known by the drop file's real name, without regard to case (ASCII and
// the code page 437 letters that have both cases).
#pragma once

#include <cstdint>
#include <string_view>

// How many minutes, rounded up, until realName may leave a message again at
// now (seconds since the epoch); 0 where now. No more than the window,
// also for an entry a clock put back dates later than now.
int MinutesUntilTurn(std::string_view realName, int hours, int64_t now);

// The caller's turn at the opening question's place: the text of when, the
// pause as after any message, and the log's outcome=limited. False, with
// nothing shown, where the caller may write.
bool TellCallerToWait();
