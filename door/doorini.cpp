#include "door/doorini.h"

#include <cstdio>
#include <deque>

#include "door/modes.h"
#include "platform/cp437.h"
#include "platform/dosfile.h"
#include "support/linereader.h"
#include "support/optionwords.h"

namespace {

struct DoorIniState {
    // The values the options point into, for the whole run.
    std::deque<std::string> Kept;
};
DoorIniState State;

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t"), last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

std::string At(const std::string& path, int line) {
    return path + " line " + std::to_string(line) + ": ";
}

// Whether name is the option of a mode (door/modes.h): a mode is never the
// file's to set.
bool ChoosesAMode(const std::string& name) {
    int count = 0;
    const DoorModeRow* modes = DoorModeRows(&count);
    for (int m = 0; m < count; ++m)
        if (modes[m].Name && name == modes[m].Name) return true;
    return false;
}

// A path of the file's: the door's folder's where it is relative.
std::string InFolder(const std::string& folder, const std::string& path) {
    return path.empty() || path[0] == '/' ? path : folder + "/" + path;
}

// The value as the option is to keep it.
const char* Kept(DoorOption option, const std::string& value, const std::string& folder) {
    std::string kept = value;
    if ((option == DoorOption::Log && value != "none") || option == DoorOption::Language ||
        option == DoorOption::Filter)
        kept = InFolder(folder, value);
    if (option == DoorOption::Publish) {
        size_t colon = value.find(':');
        if (colon != std::string::npos)
            kept = value.substr(0, colon + 1) + InFolder(folder, value.substr(colon + 1));
    }
    State.Kept.push_back(kept);
    return State.Kept.back().c_str();
}

}  // namespace

bool IniTakes(DoorOption option) {
    switch (option) {
        case DoorOption::Idle:
        case DoorOption::Encoding:
        case DoorOption::Input:
        case DoorOption::Clear:
        case DoorOption::Log:
        case DoorOption::Keep:
        case DoorOption::Publish:
        case DoorOption::FeedId:
        case DoorOption::FeedUrl:
        case DoorOption::PageUrl:
        case DoorOption::MinutesAtLeast:
        case DoorOption::Hold:
        case DoorOption::Filter:
        case DoorOption::Limit:
        case DoorOption::Notify:
        case DoorOption::NotifySeconds:
        case DoorOption::Language: return true;
        default: return false;
    }
}

std::string DoorIniPath(const std::string& folder) {
    return DosAbsolutePath(folder) + "/" + DoorIniName;
}

bool ReadDoorIni(const std::string& path, std::vector<IniSetting>* settings, std::string* error) {
    settings->clear();
    std::string text;
    const char* operation = "";
    int err = DosReadWhole(path, IniMaxBytes + 1, &text, &operation);
    if (err == DosFileNotFound || err == DosPathNotFound)
        return true;  // a folder that is not there is told of by its own user
    if (err) {
        *error = path + ": cannot be read (" + DosErrorDescription(err) + ")";
        return false;
    }
    if (text.size() > IniMaxBytes) {
        // Read in part, it would set what its first part says and drop the rest unseen.
        *error =
            path + ": is longer than " + std::to_string(IniMaxBytes) + " bytes, the most it may be";
        return false;
    }
    return ParseDoorIni(path, text, settings, error);
}

bool ParseDoorIni(const std::string& path, std::string text, std::vector<IniSetting>* settings,
                  std::string* error) {
    settings->clear();
    LineReader lines(text);
    std::string_view read;
    while (lines.Next(&read)) {
        int number = lines.Number();
        std::string line(read);
        if (!IsUtf8(line)) {
            *error = At(path, number) + "is not UTF-8";
            return false;
        }
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos) {
            *error = At(path, number) + "is no \"name = value\"";
            return false;
        }
        IniSetting setting;
        setting.Line = number;
        setting.Name = Trimmed(line.substr(0, equals));
        setting.Value = Trimmed(line.substr(equals + 1));
        for (char c : setting.Value) {
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) continue;
            char code[8];
            std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(c));
            *error = At(path, number) + "the value of '" + setting.Name +
                     "' holds a control character (0x" + code + ")";
            return false;
        }
        if (ChoosesAMode(setting.Name)) {
            *error =
                At(path, number) + "'" + setting.Name +
                "' is not set here: it differs per node or per run, and goes on the command line";
            return false;
        }
        if (!FindDoorOption(setting.Name.c_str(), &setting.Option)) {
            *error =
                At(path, number) + "no option '" + setting.Name +
                "' (the file takes idle, encoding, input, clear, log, keep, publish, feed-id, "
                "feed-url, page-url, minutes-at-least, hold, filter, limit, notify, notify-seconds "
                "and language)";
            return false;
        }
        if (!IniTakes(setting.Option)) {
            *error =
                At(path, number) + "'" + setting.Name +
                "' is not set here: it differs per node or per run, and goes on the command line";
            return false;
        }
        // The value as TARNWICK_OPTIONS' words are read: quotes honoured,
        // one word ("my log.txt" in quotes is one file name, not a name
        // with quotes in it).
        std::vector<std::string> words;
        std::string why;
        if (!SplitOptionWords(setting.Value, &words, &why)) {
            *error =
                At(path, number) + "the value of '" + setting.Name + "' cannot be read: " + why;
            return false;
        }
        // A command and its words stay one value, split when it runs.
        if (setting.Option == DoorOption::Notify) {
            if (words.empty()) {
                *error = At(path, number) + "notify needs a command";
                return false;
            }
        } else if (words.size() > 1) {
            *error = At(path, number) + "'" + setting.Name +
                     "' takes one value; put a value with blanks in quotes";
            return false;
        }
        if (setting.Option != DoorOption::Notify)
            setting.Value = words.empty() ? std::string() : words[0];
        // Of a name given twice only one would count, and which is a guess.
        for (const IniSetting& earlier : *settings) {
            if (earlier.Option != setting.Option || setting.Option == DoorOption::Publish) continue;
            *error = At(path, number) + "'" + setting.Name +
                     "' is set a second time (first on line " + std::to_string(earlier.Line) + ")";
            return false;
        }
        settings->push_back(setting);
    }
    return true;
}

bool ApplyDoorIni(const std::string& path, const std::vector<IniSetting>& settings,
                  const std::string& folder, DoorOptions* options, std::string* error) {
    DoorOptions file;
    for (const IniSetting& s : settings) {
        char why[300] = "";
        if (!SetDoorOption(s.Option, Kept(s.Option, s.Value, folder), &file, why, sizeof why)) {
            *error = At(path, s.Line) + s.Name + " = " + s.Value + ": " + why;
            return false;
        }
    }
    auto fromFile = [&](DoorOption option) { return file.Gave(option) && !options->Gave(option); };
    if (fromFile(DoorOption::Encoding)) options->Encoding = file.Encoding;
    if (fromFile(DoorOption::Input)) options->Input = file.Input;
    if (fromFile(DoorOption::Clear)) options->AnsiClear = file.AnsiClear;
    if (fromFile(DoorOption::Idle)) options->IdleMinutes = file.IdleMinutes;
    if (fromFile(DoorOption::Log)) options->Log = file.Log;
    if (fromFile(DoorOption::Keep)) options->Keep = file.Keep;
    if (fromFile(DoorOption::FeedId)) options->FeedId = file.FeedId;
    if (fromFile(DoorOption::FeedUrl)) options->FeedUrl = file.FeedUrl;
    if (fromFile(DoorOption::PageUrl)) options->PageUrl = file.PageUrl;
    if (fromFile(DoorOption::MinutesAtLeast)) options->MinutesAtLeast = file.MinutesAtLeast;
    if (fromFile(DoorOption::Hold)) options->Hold = file.Hold;
    if (fromFile(DoorOption::Filter)) options->Filter = file.Filter;
    if (fromFile(DoorOption::Limit)) options->LimitHours = file.LimitHours;
    if (fromFile(DoorOption::Notify)) options->Notify = file.Notify;
    if (fromFile(DoorOption::NotifySeconds)) options->NotifySeconds = file.NotifySeconds;
    // A held message waits in the archive, and a caller's turn is counted
    // there: with keep = 0 there is none.
    for (const IniSetting& s : settings) {
        bool needs = (s.Option == DoorOption::Hold && options->Hold) ||
                     (s.Option == DoorOption::Limit && options->LimitHours);
        if (!needs || options->Keep != 0) continue;
        *error = At(path, s.Line) + s.Name + " = " + s.Value + ": " + s.Name +
                 " needs the archive, and keep = 0 keeps none";
        return false;
    }
    if (fromFile(DoorOption::Language)) options->Language = file.Language;
    if (fromFile(DoorOption::Publish)) {
        options->PublishedCount = file.PublishedCount;
        for (int i = 0; i < file.PublishedCount; ++i) options->Published[i] = file.Published[i];
    }
    return true;
}

bool LoadDoorIni(const std::string& folder, DoorOptions* options, std::string* error) {
    std::string path = DoorIniPath(folder);
    std::vector<IniSetting> settings;
    return ReadDoorIni(path, &settings, error) &&
           ApplyDoorIni(path, settings, DosAbsolutePath(folder), options, error);
}

void DoorIniReset() {
    State = DoorIniState{};
}
