#include "records/calllog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/logfmt.h"

namespace {

LocalDateTime At(int offsetMinutes) {
    LocalDateTime t;
    t.Year = 2026, t.Month = 12, t.Day = 24, t.Hour = 15, t.Minute = 20, t.Second = 38;
    t.OffsetMinutes = offsetMinutes;
    return t;
}

TEST(CallLog, TimesCarryTheirOffset) {
    struct Case {
        int Offset;
        const char* Text;
    } cases[] = {{60, "2026-12-24T15:20:38+01:00"},
                 {0, "2026-12-24T15:20:38+00:00"},
                 {-300, "2026-12-24T15:20:38-05:00"},
                 {330, "2026-12-24T15:20:38+05:30"},
                 {-210, "2026-12-24T15:20:38-03:30"}};
    for (const auto& c : cases) EXPECT_EQ(FormatLogTime(At(c.Offset)), c.Text) << c.Offset;
}

TEST(CallLog, LinesInLogfmt) {
    CallLogEntry saved;
    saved.Time = At(60);
    saved.Node = 2;
    saved.User = "Jane Caller";
    saved.Line = "telnet";
    saved.Outcome = CallOutcome::Saved;
    saved.Lines = 3;
    saved.Anonymous = 1;
    saved.Id = "20261224-152038-n2";
    EXPECT_EQ(FormatCallLogLine(saved),
              "time=2026-12-24T15:20:38+01:00 node=2 user=\"Jane Caller\" line=telnet "
              "outcome=saved exit=0 lines=3 "
              "anonymous=yes id=20261224-152038-n2\n");

    struct Case {
        const char* Name;
        std::string User, Error;
        const char* Written;  // the user= and error= fields as written
    } cases[] = {
        {"one word", "Sam", "", "user=Sam"},
        {"nobody", "", "", "user=\"\""},
        {"quotes and backslashes", "Sam \"The Man\" C:\\", "",
         "user=\"Sam \\\"The Man\\\" C:\\\\\""},
        {"an equals sign", "a=b", "", "user=\"a=b\""},
        {"a line end cannot break the line", "two\nlines\r", "", "user=\"two\\nlines\\r\""},
        {"an escape as logfmt readers read it",
         "a\x1b[2J\x07"
         "b",
         "", "user=\"a\\u001b[2J\\u0007b\""},
        {"UTF-8 stays as it is", "Jos\u00e9", "", "user=Jos\u00e9"},
        {"an error", "Sam", "Runtime error 002 at opening MLOGON.ASC.",
         "user=Sam outcome=error exit=2 error=\"Runtime error 002 at opening MLOGON.ASC.\""},
    };
    for (const auto& c : cases) {
        CallLogEntry e;
        e.Time = At(0);
        e.User = c.User;
        e.Outcome = c.Error.empty() ? CallOutcome::Declined : CallOutcome::Error;
        e.Exit = c.Error.empty() ? 0 : 2;
        e.Error = c.Error;
        std::string line = FormatCallLogLine(e);
        EXPECT_NE(line.find(c.Written), std::string::npos) << c.Name << ": " << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << c.Name << ": one line";
        EXPECT_EQ(line.find("node="), std::string::npos) << c.Name << ": no node, no field";
        EXPECT_EQ(line.find("lines="), std::string::npos) << c.Name;
    }
    for (CallOutcome o :
         {CallOutcome::Declined, CallOutcome::Saved, CallOutcome::Aborted, CallOutcome::Punted,
          CallOutcome::Carrier, CallOutcome::TimeUsedUp, CallOutcome::Idle, CallOutcome::Error,
          CallOutcome::Removed, CallOutcome::Restored})
        EXPECT_NE(std::string(CallOutcomeName(o)), "");
    EXPECT_STREQ(CallOutcomeName(CallOutcome::TimeUsedUp), "time");
}

// Every line reads back whole with a strict reader (as go-logfmt reads),
// whatever a name or a reason holds.
TEST(CallLog, EveryLineReadsBackStrictly) {
    const std::string values[] = {
        "Sam",
        "",
        "Sam \"The Man\" C:\\",
        "a=b",
        "two\nlines\r\n",
        "tab\there",
        "Jos\u00e9 \u2554\u2550",
        std::string("nul\0esc\x1b[2J\x07"
                    "bel\x7f",
                    16),
        "\\x1b not an escape",
        "trailing \\",
        "= \" =",
    };
    for (const std::string& value : values) {
        CallLogEntry e;
        e.Time = At(60);
        e.Node = 1;
        e.User = value;
        e.Line = "stdio";
        e.Outcome = CallOutcome::Error;
        e.Exit = 1;
        e.Error = value;
        e.Warning = "cannot publish html:/x: " + value;
        std::string line = FormatCallLogLine(e);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string why;
        ASSERT_TRUE(ReadLogfmtStrictly(line, &pairs, &why)) << why << ": " << line;
        std::map<std::string, std::string> fields(pairs.begin(), pairs.end());
        EXPECT_EQ(fields["user"], value) << line;
        EXPECT_EQ(fields["error"], value) << line;
        EXPECT_EQ(fields["warning"], "cannot publish html:/x: " + value) << line;
        EXPECT_EQ(fields["outcome"], "error");
    }
}

}  // namespace
