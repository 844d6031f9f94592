#include "support/doorsys.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/dosfile.h"
#include "platform/runerror.h"
#include "support/number.h"

namespace {

constexpr uint8_t EndOfText = 26;
constexpr int MaxWord = 32;

// The controls of code page 437 text: 0 to 31 and DEL. In a name they could
// only act on a terminal that shows it (the message file's header, a board
// that shows the file, the sysop's list); no board writes one there.
bool IsNameControl(char c) {
    return static_cast<unsigned char>(c) < 32 || c == 127;
}

DropFileInfo Info;

// A number read into a narrower field: as much as the field holds at either
// end, never wrapped.
template <typename T>
T Clamped(int64_t n) {
    return T(std::clamp<int64_t>(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

struct Reader {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;

    bool AtEnd() const { return Pos >= Size || Data[Pos] == EndOfText; }
    uint8_t Peek() const { return Data[Pos]; }
    bool AtLineEnd() const { return AtEnd() || Peek() == '\r' || Peek() == '\n'; }

    template <int N>
    void Text(BoundedString<N>* out) {
        out->Clear();
        while (!out->Full() && !AtLineEnd()) out->Append(char(Data[Pos++]));
    }

    // A caller's name: as Text, but without the controls a name may carry
    // (support/doorsys.h), taken out before the field's width counts.
    template <int N>
    void Name(BoundedString<N>* out) {
        out->Clear();
        while (!out->Full() && !AtLineEnd()) {
            char c = char(Data[Pos++]);
            if (!IsNameControl(c)) out->Append(c);
        }
    }

    char Character() {
        // Byte 26 is the end for good: it is the value and is not consumed.
        if (AtEnd()) return char(EndOfText);
        return char(Data[Pos++]);
    }

    // Returns 0 or 106; value is 0 when the data ends before any word, and
    // found (when given) says whether there was one.
    int Number(int64_t* value, bool* found = nullptr) {
        *value = 0;
        if (found) *found = false;
        while (!AtEnd() && Peek() <= 32) ++Pos;
        if (AtEnd()) return 0;
        if (found) *found = true;
        char word[MaxWord];
        int len = 0;
        while (!AtEnd() && Peek() > 32) {
            if (len < MaxWord) word[len++] = char(Data[Pos]);
            ++Pos;
        }
        int32_t parsed = 0;
        if (!ParseWholeNumber(std::string_view(word, size_t(len)), &parsed)) return 106;
        *value = parsed;
        return 0;
    }

    // To the start of the next line: past a CR and one LF after it, or past a lone LF.
    void Skip() {
        while (!AtEnd()) {
            uint8_t b = Data[Pos++];
            if (b == '\n') return;
            if (b == '\r') {
                if (Pos < Size && Data[Pos] == '\n') ++Pos;
                return;
            }
        }
    }
};

}  // namespace

int ParseDoorSys(const uint8_t* data, size_t size, DropFileInfo* out) {
    *out = DropFileInfo{};
    Reader r{data, size};
    int64_t n = 0;
    int err = 0;
    auto number = [&](auto* field) {
        if (!err) err = r.Number(&n);
        *field = static_cast<std::remove_pointer_t<decltype(field)>>(n);
    };
    for (int line = 1; line <= DoorSysLinesRead && !err; ++line) {
        switch (line) {
            case 1: r.Text(&out->ComPortName); break;
            case 2: number(&out->BaudRate); break;
            case 3: out->DropDataBits = r.Character(); break;
            case 4:
                number(&out->NodeNumber);
                out->Node = Clamped<int32_t>(n < 0 ? 0 : n);
                break;
            case 5: r.Text(&out->DteRate); break;
            case 6: out->ScreenDisplay = r.Character(); break;
            case 7: out->PrinterToggle = r.Character(); break;
            case 8: out->PageBell = r.Character(); break;
            case 9: out->CallerAlarm = r.Character(); break;
            case 10: r.Name(&out->UserName); break;
            case 11: r.Text(&out->CallingFrom); break;
            case 12: r.Text(&out->HomePhone); break;
            case 13: r.Text(&out->WorkPhone); break;
            case 14: r.Text(&out->CallerPassword); break;
            case 15: r.Text(&out->SecurityLevel); break;
            case 16: number(&out->TimesOn); break;
            case 17: r.Text(&out->LastCallDate); break;
            case 18: number(&out->SecondsLeft); break;
            case 19:
                // Less than a minute left is no time at all; more than the
                // field holds is as much as it holds, never a wrapped count.
                if (!err) err = r.Number(&n);
                out->MinutesRemaining = Clamped<uint16_t>(n);
                break;
            case 20: r.Text(&out->GraphicsCode); break;
            case 21: number(&out->PageLength); break;
            case 22: out->ExpertMode = r.Character(); break;
            case 23: r.Text(&out->Conferences); break;
            case 24: out->ExitConference = r.Character(); break;
            case 25: r.Text(&out->ExpirationDate); break;
            case 26: number(&out->UserRecord); break;
            case 27: out->DefaultProtocol = r.Character(); break;
            case 28: number(&out->TotalUploads); break;
            case 29: number(&out->TotalDownloads); break;
            case 30: number(&out->DailyDownloadK); break;
            case 31: number(&out->DailyDownloadLimitK); break;
        }
        if (!err) r.Skip();
    }
    return err;
}

int ParseDoor32Sys(const uint8_t* data, size_t size, DropFileInfo* out) {
    *out = DropFileInfo{};
    Reader r{data, size};
    int64_t n = 0;
    int err = 0;
    auto number = [&](int64_t* value) {
        if (!err) err = r.Number(value);
    };
    BoundedString<36> ignored;
    BoundedString<20> emulation;
    for (int line = 1; line <= 11 && !err; ++line) {
        switch (line) {
            case 1:
                number(&n);
                out->CommType = int8_t(
                    std::clamp<int64_t>(n, -99, 99));  // other than 0 to 2: unknown to the door
                out->ComPortName = n == 0 ? "COM0:" : "COM1:";
                break;
            case 2:
                if (!err) err = r.Number(&n, &out->CommHandleGiven);
                out->CommHandle = int32_t(n);
                break;
            case 3:
                number(&n);
                out->BaudRate = Clamped<uint16_t>(n);
                break;
            case 4: r.Text(&out->Software); break;
            case 5:
                number(&n);
                out->UserRecord = Clamped<int16_t>(n);
                break;
            case 6: r.Name(&out->UserName); break;
            case 7: r.Text(&ignored); break;
            case 8: r.Text(&out->SecurityLevel); break;
            case 9:
                number(&n);
                out->MinutesRemaining = Clamped<uint16_t>(n);
                break;
            case 10: {
                r.Text(&emulation);
                std::string_view e = emulation.View();
                while (!e.empty() && e.back() == ' ') e.remove_suffix(1);
                int32_t code = 0;
                bool graphics =
                    ParseWholeNumber(e, &code)
                        ? code >= 1
                        : !e.empty() && !(e.size() == 5 && strncasecmp(e.data(), "ASCII", 5) == 0);
                out->GraphicsCode = graphics ? "GR" : "NG";
                break;
            }
            case 11:
                number(&n);
                out->NodeNumber = Clamped<uint8_t>(n);
                out->Node = Clamped<int32_t>(n < 0 ? 0 : n);
                break;
        }
        if (!err) r.Skip();
    }
    return err;
}

namespace {

// One line of a DORINFO file, without its line end.
std::string_view NextLine(std::string_view* rest) {
    size_t end = rest->find_first_of("\r\n");
    std::string_view line = rest->substr(0, end);
    if (end == std::string_view::npos) {
        *rest = {};
        return line;
    }
    size_t skip =
        (*rest)[end] == '\r' && end + 1 < rest->size() && (*rest)[end + 1] == '\n' ? 2 : 1;
    rest->remove_prefix(end + skip);
    return line;
}

std::string WithoutControls(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!IsNameControl(c)) out.push_back(c);
    return out;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The number a DORINFO line begins with (after blanks); false when it begins
// with none.
bool LeadingNumber(std::string_view line, int64_t* value) {
    line = Trimmed(line);
    size_t n = 0;
    while (n < line.size() && n < 10 && line[n] >= '0' && line[n] <= '9') ++n;
    int32_t parsed = 0;
    if (!ParseWholeNumber(line.substr(0, n), &parsed)) return false;
    *value = parsed;
    return true;
}

}  // namespace

int ParseDorinfo(const uint8_t* data, size_t size, DropFileInfo* out) {
    *out = DropFileInfo{};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    size_t end = rest.find(char(EndOfText));
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    std::string_view lines[12];
    for (auto& line : lines) line = NextLine(&rest);
    out->ComPortName.Assign(Trimmed(lines[3]));
    int64_t speed = 0, graphics = 0, minutes = 0;
    // A line that is missing is no number; the port's line may be.
    if (!LeadingNumber(lines[4], &speed) && !Trimmed(lines[4]).empty()) return 106;
    if (!LeadingNumber(lines[9], &graphics) || !LeadingNumber(lines[11], &minutes)) return 106;
    out->BaudRate = Clamped<uint16_t>(speed);
    std::string first = WithoutControls(lines[6]), second = WithoutControls(lines[7]);
    std::string name(Trimmed(first));
    std::string_view last = Trimmed(second);
    if (!last.empty()) name += (name.empty() ? "" : " ") + std::string(last);
    out->UserName.Assign(Trimmed(name));
    out->CallingFrom.Assign(Trimmed(lines[8]));
    out->SecurityLevel.Assign(Trimmed(lines[10]));
    out->GraphicsCode = graphics >= 1 ? "GR" : "NG";
    out->MinutesRemaining = Clamped<uint16_t>(minutes);
    return 0;
}

namespace {

bool StartsWithPort(std::string_view line) {
    line = Trimmed(line);
    return line.size() >= 4 && strncasecmp(line.data(), "COM", 3) == 0 && line[3] >= '0' &&
           line[3] <= '9';
}

bool IsNumberLine(std::string_view line, int32_t* value) {
    return ParseWholeNumber(Trimmed(line), value);
}

}  // namespace

DropLayout DropLayoutOfContent(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string_view lines[4];
    for (auto& line : lines) line = NextLine(&rest);
    if (StartsWithPort(lines[0])) return DropLayout::DoorSys;
    if (StartsWithPort(lines[3])) return DropLayout::Dorinfo;
    int32_t comm = 0, handle = 0;
    if (IsNumberLine(lines[0], &comm) && comm >= 0 && comm <= 2 && IsNumberLine(lines[1], &handle))
        return DropLayout::Door32Sys;
    return DropLayout::DoorSys;
}

const char* DropLayoutName(DropLayout layout) {
    switch (layout) {
        case DropLayout::Door32Sys: return "DOOR32.SYS";
        case DropLayout::Dorinfo: return "DORINFOn.DEF";
        case DropLayout::DoorSys: break;
    }
    return "DOOR.SYS";
}

namespace {

void ReadDropFile(std::string_view name, std::string_view report, DropLayout kind) {
    if (report.empty()) report = name;
    std::string path;
    int err = ResolveDosPath(name, &path);
    if (err) RunTimeError(err, "opening", report);
    static uint8_t data[DoorSysMaxBytes];
    size_t total = 0;
    const char* operation = "";
    err = DosReadWhole(path, data, sizeof data, &total, &operation);
    if (err) RunTimeError(err, operation, report);
    err = kind == DropLayout::Door32Sys ? ParseDoor32Sys(data, total, &Info)
          : kind == DropLayout::Dorinfo ? ParseDorinfo(data, total, &Info)
                                        : ParseDoorSys(data, total, &Info);
    if (err) RunTimeError(err, "reading a number in", report);
}

}  // namespace

void ReadDoor32Sys(std::string_view name, std::string_view report) {
    ReadDropFile(name, report, DropLayout::Door32Sys);
}

void ReadDoorSys(std::string_view name, std::string_view report) {
    ReadDropFile(name, report, DropLayout::DoorSys);
}

void ReadDorinfo(std::string_view name, std::string_view report) {
    ReadDropFile(name, report, DropLayout::Dorinfo);
}

DropFileInfo& DropInfo() {
    return Info;
}
void DoorSysReset() {
    Info = DropFileInfo{};
}
