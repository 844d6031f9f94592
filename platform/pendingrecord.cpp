#include "platform/pendingrecord.h"

#include <cctype>

#include "platform/dosfile.h"

namespace {

constexpr std::string_view Header = "tarnwick pending renames 1\n";
constexpr size_t TempSuffixLength = 6;  // what mkstemp puts in place of XXXXXX

// The next NUL-ended field; false when the record ends first.
bool NextField(std::string_view* rest, std::string* out) {
    size_t end = rest->find('\0');
    if (end == std::string_view::npos) return false;
    out->assign(rest->substr(0, end));
    rest->remove_prefix(end + 1);
    return true;
}

// A path from the record in a message: it may hold any byte, and none of
// them may act on the terminal that shows the message.
std::string Shown(std::string_view path) {
    std::string out;
    for (char c : path.substr(0, 200))
        out.push_back(static_cast<unsigned char>(c) < 32 || c == 127 ? '?' : c);
    return out;
}

}  // namespace

std::string FormatPendingRecord(const PendingRename (&renames)[PendingRenameCount]) {
    std::string record(Header);
    for (const PendingRename& r : renames) {
        record += r.Temp;
        record.push_back('\0');
        record += r.Target;
        record.push_back('\0');
    }
    return record;
}

bool IsTemporaryOf(std::string_view temp, std::string_view target) {
    std::string path(target);
    std::string prefix = DosFolderOf(path) + "/." + DosBaseOf(path) + ".";
    if (temp.size() != prefix.size() + TempSuffixLength || temp.substr(0, prefix.size()) != prefix)
        return false;
    for (char c : temp.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool ParsePendingRecord(std::string_view bytes, const std::string (&targets)[PendingRenameCount],
                        PendingRename (&out)[PendingRenameCount], std::string* why) {
    if (bytes.substr(0, Header.size()) != Header) {
        *why = "it is no record of a pair";
        return false;
    }
    std::string_view rest = bytes.substr(Header.size());
    for (int i = 0; i < PendingRenameCount; ++i) {
        if (!NextField(&rest, &out[i].Temp) || !NextField(&rest, &out[i].Target)) {
            *why = "it is cut short";
            return false;
        }
    }
    if (!rest.empty()) {
        *why = "it holds more than one pair";
        return false;
    }
    for (int i = 0; i < PendingRenameCount; ++i) {
        const PendingRename& r = out[i];
        bool known = false;
        for (const std::string& target : targets) known = known || r.Target == target;
        if (!known || (i > 0 && r.Target == out[0].Target)) {
            *why = "it names a file that is not the door's own: " + Shown(r.Target);
            return false;
        }
        if (!r.Temp.empty() && !IsTemporaryOf(r.Temp, r.Target)) {
            *why = "it would rename a file that no save makes: " + Shown(r.Temp);
            return false;
        }
        // A removal takes the quote store away and empties the message
        // file; nothing ever removes the message file.
        if (r.Temp.empty() && r.Target == targets[1]) {
            *why = "it would remove " + Shown(r.Target) + ", which no save or removal does";
            return false;
        }
    }
    return true;
}
