#include "door/turn.h"

#include <gtest/gtest.h>

#include <string>

#include "records/archive.h"
#include "testing/fakes.h"

namespace {

constexpr int64_t Base = 1798122000;  // 2026-12-24 15:20 at +01:00

LocalDateTime At(int64_t epoch) {
    LocalDateTime t = LocalAt(epoch);
    t.EpochSeconds = epoch;
    return t;
}

void Archived(const std::string& name, int64_t epoch, int node) {
    LocalDateTime t = At(epoch);
    std::string id;
    RecallRecord record{};
    ASSERT_EQ(ArchiveMessage(MakeMessageId(t, node), "a message", record,
                             MakeArchiveAbout(t, node, name, 1, false), &id),
              0);
}

TEST(TurnTest, TheNewestMessageOfTheCallerWithinTheWindowCounts) {
    ScratchFolder folder;
    ArchiveReset();
    Archived("Bob Sender", Base - 7200, 2);  // two hours before
    Archived("Jane Caller", Base, 1);
    Archived(" J\x8eRG ", Base - 600, 3);  // code page 437 capital A umlaut, blanks around
    const struct {
        const char* Name;
        int Hours;
        int64_t Now;
        int Minutes;
    } rows[] = {
        {"JANE CALLER", 24, Base + 60, 24 * 60 - 1},
        {"jane caller", 1, Base + 3599, 1},
        {"jane caller", 1, Base + 3600, 0},  // the window has passed
        {"Jane Caller", 0, Base, 0},         // no limit
        {"Other Caller", 24, Base, 0},
        {"bob sender", 3, Base, 60},
        {"bob sender", 2, Base, 0},
        {"j\x84rg", 1, Base, 50},             // the small letter of the same pair
        {"Jane Caller", 1, Base - 7200, 60},  // a clock put back: no more than the window
    };
    for (const auto& row : rows)
        EXPECT_EQ(MinutesUntilTurn(row.Name, row.Hours, row.Now), row.Minutes)
            << row.Name << " " << row.Hours << " h at " << row.Now - Base;
}

}  // namespace
