#include "door/recall.h"

#include <cstring>
#include <string>

#include "platform/dosfile.h"
#include "records/messagestore.h"
#include "support/colourstr.h"

namespace {

constexpr int QuoteWidth = 70;
constexpr int LastResumeLine = 97;

void SetQuoteLine(RecallRecord* record, int n, std::string_view text) {
    if (n < 1 || n > RecallLineCount) return;
    String255& line = record->QuoteLines[n - 1];
    line = String255{};
    line.Assign(text);
}

String255 QuoteLine(std::string_view initials, std::string_view text) {
    String255 line("@03@");
    line.Append(initials);
    line.Append("@09@>@07@ ");
    line.Append(PadOrCut(StripColourCodes(text).View(), QuoteWidth).View());
    return line;
}

}  // namespace

void BuildRecallRecord(const EditorState& message, std::string_view author, RecallRecord* out) {
    *out = RecallRecord{};
    String255 header("@09@\xC4\xC4 @05@This quote from a message by @0F@");
    header.Append(author);
    SetQuoteLine(out, 1, header.View());
    SetQuoteLine(out, 2, "");
    int resume = message.CurrentLine + 1;
    String255 initials = Initials(author);
    for (int i = 1; i <= RecallLineCount; ++i) {
        if (MessageLine(message, i) == SaveMark) {
            SetQuoteLine(out, i + 2, "");
            resume = i + 2;
            if (resume > LastResumeLine) resume = LastResumeLine;
        } else if (i + 2 <= RecallLineCount) {
            SetQuoteLine(out, i + 2,
                         QuoteLine(initials.View(), MessageLine(message, i).View()).View());
        }
    }
    if (resume <= RecallLineCount) {
        String255 trimmed = TrimRight(out->QuoteLines[resume - 1].View());
        SetQuoteLine(out, resume, trimmed.View());
    }
    if (resume == LastResumeLine) {
        resume = LastResumeLine + 1;
        SetQuoteLine(out, resume, "");
    }
    out->ResumeLine[0] = uint8_t(resume & 0xFF);
    out->ResumeLine[1] = uint8_t((resume >> 8) & 0xFF);
}

void ApplyRecallRecord(const RecallRecord& record, EditorState* message) {
    int resume = ResumeLineOf(record);
    if (resume < 1) resume = 1;
    if (resume > MessageLinesTyped) resume = MessageLinesTyped;
    for (int i = 1; i <= MessageLinesTyped; ++i)
        MessageLine(*message, i) = record.QuoteLines[i - 1];
    message->CurrentLine = int16_t(resume);
    for (int i = resume + 1; i <= MessageLinesTyped; ++i) MessageLine(*message, i).Clear();
}

bool ReadRecallFile(RecallRecord* out) {
    std::string path, why;
    if (ResolveRecallPath(&path, &why)) return false;
    int fd = -1;
    if (DosOpenRead(path, &fd)) return false;
    int err = DosReadExact(fd, out, sizeof *out);
    DosClose(fd);
    return err == DosOk;
}
