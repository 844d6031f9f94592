#include "kit/display.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/ansi.h"
#include "console/console.h"
#include "kit/fossil.h"
#include "kit/output.h"
#include "kit/settings.h"
#include "platform/dosfile.h"
#include "platform/runerror.h"

namespace {

constexpr uint8_t EndOfText = 26;
constexpr size_t ChunkSize = 16384;

struct Escape {
    char Chars[3];
    int Count = 0;
};

int DigitOrZero(const char* chars, int from, int count, int length) {
    int value = 0;
    for (int i = from; i < from + length; ++i) {
        if (i >= count || chars[i] < '0' || chars[i] > '9') return 0;
        value = value * 10 + (chars[i] - '0');
    }
    return value;
}

void ActOnEscape(const Escape& e) {
    if (e.Count == 3 && e.Chars[0] == 'C' && e.Chars[1] == 'L' && e.Chars[2] == 'S') {
        ClearScreen();
        return;
    }
    // A part that is missing or not a number counts as 0.
    SetColour(DigitOrZero(e.Chars, 0, e.Count, 2), DigitOrZero(e.Chars, 2, e.Count, 1));
}

// Any key cuts the display short, but the LF or NUL that ends an Enter: the
// BBS took the CR that chose the door, and its partner may come later.
bool KeyCutsShort() {
    if (KeyWaiting()) return true;
    if (!Kit().RemoteMode) return false;
    while (CharWaiting()) {
        if (!EnterTailWaiting()) return true;
        ReceiveChar();
    }
    return false;
}

// The display reads through a small window of the file; the escape's three
// characters may lie across two reads.
struct Source {
    int Fd = -1;
    std::string_view Name;
    const uint8_t* Data = nullptr;
    size_t Size = 0, Pos = 0;
    uint8_t Buffer[ChunkSize];
    bool Ended = false;

    bool Next(uint8_t* ch) {
        if (Ended) return false;
        if (Pos == Size && !Refill()) return false;
        if (Data[Pos] == EndOfText) {
            Ended = true;
            return false;
        }
        *ch = Data[Pos++];
        return true;
    }
    bool Peek(uint8_t* ch) {
        if (Ended) return false;
        if (Pos == Size && !Refill()) return false;
        if (Data[Pos] == EndOfText) return false;
        *ch = Data[Pos];
        return true;
    }
    bool Refill() {
        if (Fd < 0) return false;
        size_t got = 0;
        int err = DosRead(Fd, Buffer, sizeof Buffer, &got);
        if (err) {
            DosClose(Fd);
            RunTimeError(err, "reading", Name);
        }
        Data = Buffer;
        Size = got;
        Pos = 0;
        return got > 0;
    }
};

// The length of the text at data up to the next "%" escape or the
// end-of-file mark: bytes that go to the caller as they are.
size_t TextRun(const uint8_t* data, size_t size) {
    const void* mark = std::memchr(data, EndOfText, size);
    if (mark) size = size_t(static_cast<const uint8_t*>(mark) - data);
    const void* escape = std::memchr(data, '%', size);
    return escape ? size_t(static_cast<const uint8_t*>(escape) - data) : size;
}

// A key is looked for after each run of text this long at most. Keys are
// taken in only at a look (or while output waits for a slow line), so a run
// shows what a character at a time would have shown before the same look.
constexpr size_t MaxRun = 4096;

bool Show(Source& src) {
    // The first character goes alone: a key already waiting stops the
    // display after it.
    size_t limit = 1;
    // With no sysop's screen now or ever, the text goes to the caller alone:
    // the screen model nobody can see is not drawn.
    bool drawn = ConsoleMayBeSeen();
    for (;;) {
        uint8_t ch;
        if (!src.Peek(&ch)) return true;
        size_t n = TextRun(src.Data + src.Pos, std::min(src.Size - src.Pos, limit));
        if (n > 0) {
            SendRun(src.Data + src.Pos, n);
            if (drawn) AnsiWriteRun(src.Data + src.Pos, n);
            src.Pos += n;
            CountInputChecks(n - 1);
        } else {
            src.Next(&ch);  // a "%" escape
            Escape e;
            uint8_t next;
            while (e.Count < 3 && src.Peek(&next) && next != '\r') {
                src.Next(&next);
                e.Chars[e.Count++] = char(next);
            }
            ActOnEscape(e);
        }
        if (KeyCutsShort()) return false;
        limit = MaxRun;
    }
}

}  // namespace

bool DisplayEscape::Meant() const {
    if (Count == 3 && Chars[0] == 'C' && Chars[1] == 'L' && Chars[2] == 'S') return true;
    if (Count != 3) return false;
    for (char c : Chars)
        if (c < '0' || c > '9') return false;
    return true;
}

std::vector<DisplayEscape> DisplayEscapes(const uint8_t* data, size_t size) {
    std::vector<DisplayEscape> escapes;
    for (size_t i = 0; i < size && data[i] != EndOfText; ++i) {
        if (data[i] != '%') continue;
        DisplayEscape e{i, {}, 0};
        size_t at = i + 1;
        while (e.Count < 3 && at < size && data[at] != EndOfText && data[at] != '\r')
            e.Chars[e.Count++] = char(data[at++]);
        escapes.push_back(e);
        i = at - 1;
    }
    return escapes;
}

bool DisplayBytes(const uint8_t* data, size_t size) {
    static Source src;
    src.Fd = -1;
    src.Name = "";
    src.Data = data;
    src.Size = size;
    src.Pos = 0;
    src.Ended = false;
    bool whole = Show(src);
    PurgeInput();
    return whole;
}

void DisplayFile(std::string_view name) {
    std::string path;
    int err = ResolveDosPath(name, &path);
    int fd = -1;
    if (!err) err = DosOpenRead(path, &fd);
    if (err) RunTimeError(err, "opening", name);
    static Source src;
    src.Fd = fd;
    src.Name = name;
    src.Data = src.Buffer;
    src.Size = src.Pos = 0;
    src.Ended = false;
    Show(src);
    DosClose(fd);
    PurgeInput();
}
