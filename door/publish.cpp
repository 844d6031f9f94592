#include "door/publish.h"

#include <cstdio>
#include <cstring>

#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "support/picture.h"

namespace {

struct PublishState {
    std::vector<PublishTarget> Targets;
};
PublishState State;

std::string Problem(const PublishTarget& t, const std::string& why) {
    return std::string("cannot publish ") + MessageFormatName(t.Format) + ":" + t.Path + ": " + why;
}

}  // namespace

bool ParsePublishTarget(std::string_view text, PublishTarget* out) {
    size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
    if (!ParseMessageFormat(text.substr(0, colon), &out->Format)) return false;
    out->Path = std::string(text.substr(colon + 1));
    return true;
}

std::vector<PublishTarget> PublishTargetsOf(const char* const* given, int count) {
    std::vector<PublishTarget> targets;
    for (int i = 0; i < count; ++i) {
        PublishTarget target;
        if (!ParsePublishTarget(given[i], &target)) continue;  // the options checked it
        target.Path = DosAbsolutePath(target.Path);
        targets.push_back(target);
    }
    return targets;
}

void SetPublishTargets(const std::vector<PublishTarget>& targets) { State.Targets = targets; }
bool PublishingAnything() { return !State.Targets.empty(); }

std::vector<std::string> PublishMessage(std::string_view file, bool hasMessage) {
    std::vector<std::string> problems;
    for (const PublishTarget& t : State.Targets) {
        std::string bytes;
        if (t.Format == MessageFormat::Png) {
            if (!hasMessage) {
                // No message is no picture.
                if (int err = DosRemoveFile(t.Path)) problems.push_back(Problem(t, DosErrorDescription(err)));
                continue;
            }
            std::string why;
            if (!DrawMessagePicture(file, &bytes, &why)) {
                problems.push_back(Problem(t, why));
                continue;
            }
        } else {
            bytes = hasMessage ? RenderMessage(file, t.Format) : RenderNoMessage(t.Format);
        }
        if (int err = DosReplaceFile(t.Path, bytes.data(), bytes.size()))
            problems.push_back(Problem(t, DosErrorDescription(err)));
    }
    return problems;
}

void PublishReset() { State = PublishState{}; }
