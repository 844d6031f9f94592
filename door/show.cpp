#include "door/show.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "console/ansi.h"
#include "console/console.h"
#include "door/opening.h"
#include "door/statusbar.h"
#include "door/texts.h"
#include "kit/fossil.h"
#include "kit/kit.h"
#include "kit/output.h"
#include "platform/dosfile.h"
#include "platform/exitcodes.h"
#include "platform/fossil_driver.h"
#include "platform/halt.h"
#include "platform/runerror.h"
#include "platform/wait.h"
#include "records/publish.h"
#include "records/records.h"
#include "setup/configrecord.h"
#include "support/messagetext.h"

namespace {

constexpr size_t MessageMaxBytes = 1 << 20;

// The whole file (its first MessageMaxBytes), or false when it does not
// exist; other failures end the program with the run-time error report.
bool ReadWhole(std::string_view name, std::string* out) {
    std::string path;
    int err = ResolveDosPath(name, &path);
    if (err == DosPathNotFound) return false;
    const char* operation = "";
    err = DosReadWhole(path, MessageMaxBytes, out, &operation);
    if (err == DosFileNotFound || err == DosPathNotFound) return false;
    if (err) RunTimeError(err, operation, name);
    return true;
}

// The door's own clear and pause act; the text between them goes out as the
// editor echoes it.
template <typename Clear, typename Pause>
void Play(std::string_view file, Clear clear, Pause pause) {
    ShownMessage message = PrepareShownMessage(file);
    if (message.Clear) clear();
    PrintString(message.Body);
    if (message.Pause) pause();
    PrintString(message.After);
}

}  // namespace

void ShowMessageToCaller() {
    std::string message;
    // An empty file is no message either: a save with nothing typed, or one
    // the sysop took down.
    if (!ReadWhole(CurrentRecordsSettings().MessageFilePath, &message) || message.empty()) return;
    OpenCallerLine();
    DrawStatusBars();
    Play(
        message, [] { ClearScreen(); }, [] { PausePrompt(); });
    PrintString("\r\n");
    FlushAll();
}

int RenderMessageFile(const char* path, MessageFormat format, const char* home) {
    std::string message;
    // No message yet is nothing to write, as --show shows nothing.
    if (!ReadWhole(path, &message)) return ExitOrdinary;
    // The board's name, where the door's folder has its TARNWICK.CFG; the
    // time and the id are the archive's, which --render does not read.
    MessageFacts facts;
    facts.Texts = PageTextsNow();
    std::string config, record;
    if (!ResolveDosPath(std::string(home ? home : ".") + "/" + ConfigFileName, &config) &&
        DosReadWhole(config, ConfigRecordSize, &record) == DosOk &&
        record.size() == size_t(ConfigRecordSize)) {
        ConfigRecord cfg;
        std::memcpy(&cfg, record.data(), sizeof cfg);
        facts.BoardName = std::string(cfg.BbsName.View());
    }
    MessageForm form = MessageFormOf(message, format, facts);
    if (!form.Problem.empty()) {
        TellSysop(std::string("cannot draw ") + path + ": " + form.Problem);
        return ExitBadCommandLine;
    }
    if (!form.Exists) return ExitOrdinary;  // no message, no picture
    // Standard output as a line that takes the bytes as they are.
    SetFossilLineEncoding(LineEncoding::Cp437);
    SetFossilLineSpec("stdio");
    Kit().ComPort = 1;
    Kit().RemoteMode = true;
    if (!FossilInit()) return ExitNoPort;
    SendString(form.Bytes);
    FlushAll();
    return ExitOrdinary;
}
