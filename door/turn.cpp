#include "door/turn.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "door/doorsettings.h"
#include "door/opening.h"
#include "door/texts.h"
#include "door/wordlist.h"
#include "kit/output.h"
#include "platform/clock.h"
#include "records/archive.h"
#include "records/calllog.h"

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

int MinutesUntilTurn(std::string_view realName, int hours, int64_t now) {
    if (hours <= 0) return 0;
    int64_t window = int64_t(hours) * 3600;
    std::string caller = FoldCase(Trim(realName));
    int64_t newest = 0;
    bool found = false;
    // Newest first: the first of the caller's is the one that counts, and
    // nothing older than the window is read.
    VisitArchiveNewestFirst([&](const ArchiveInfo& e) {
        if (e.EpochSeconds <= now - window) return false;
        if (FoldCase(Trim(e.RealName)) != caller) return true;
        newest = e.EpochSeconds;
        found = true;
        return false;
    });
    if (!found) return 0;
    int64_t left = newest + window - now;
    if (left > window) left = window;
    return int((left + 59) / 60);
}

bool TellCallerToWait() {
    if (Door().LimitHours == 0) return false;
    int minutes =
        MinutesUntilTurn(Door().RealName.View(), Door().LimitHours, ClockLocalNow().EpochSeconds);
    if (minutes == 0) return false;
    // Hours from two on, rounded up; minutes below.
    TextName when = minutes >= 120 ? TextName::LimitedHours : TextName::LimitedMinutes;
    char number[16];
    std::snprintf(number, sizeof number, "%d",
                  when == TextName::LimitedHours ? (minutes + 59) / 60 : minutes);
    Colour(13);
    TextParts parts = SplitText(TextRowOf(when), Text(when));
    PrintString(parts.Before);
    PrintString(number);
    PrintString(parts.After);
    PrintString("\r\n\n");
    PausePrompt();
    NoteCallOutcome(CallOutcome::Limited);
    return true;
}
