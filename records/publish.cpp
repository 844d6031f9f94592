#include "records/publish.h"

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "records/archive.h"
#include "records/calllog.h"
#include "records/feed.h"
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

void SetPublishTargets(const std::vector<PublishTarget>& targets) {
    State.Targets = targets;
}

MessageForm MessageFormOf(std::string_view file, MessageFormat format, const MessageFacts& facts) {
    MessageForm form;
    if (file.empty()) {
        form.Exists = format != MessageFormat::Png;  // no message is no picture
        form.Bytes = RenderNoMessage(format, facts);
        return form;
    }
    if (format == MessageFormat::Png) {
        if (!DrawMessagePicture(file, &form.Bytes, &form.Problem) && form.Problem.empty())
            form.Problem = "no picture";
        return form;
    }
    form.Bytes = RenderMessage(file, format, facts);
    return form;
}

MessageFacts FactsOf(const SavedMessage& message, const std::string& boardName) {
    MessageFacts facts;
    facts.BoardName = boardName;
    facts.Id = message.Id;
    facts.Time = message.Time;
    facts.Node = message.Node;
    return facts;
}

std::vector<std::string> PublishMessage(const SavedMessage& message,
                                        const PublishSettings& settings, bool* passing) {
    std::vector<std::string> problems;
    MessageFacts facts = FactsOf(message, settings.BoardName);
    facts.Texts = settings.Texts;
    // The feed reads the whole archive: made once, however many targets take it.
    std::string feed;
    bool feedMade = false;
    for (const PublishTarget& t : State.Targets) {
        MessageForm form;
        if (t.Format == MessageFormat::Atom) {
            if (!feedMade)
                feed = RenderFeed(
                    {settings.FeedId, settings.BoardName, DosAbsolutePath("."), settings.FeedUrl,
                     settings.PageUrl, ArchiveLastChange(), settings.Texts},
                    FormatLogTime(ClockLocalNow()));
            feedMade = true;
            form.Bytes = feed;
        } else {
            form = MessageFormOf(message.File, t.Format, facts);
        }
        int err = DosOk;
        if (!form.Problem.empty())
            problems.push_back(Problem(t, form.Problem));
        else if (!form.Exists)
            err = DosRemoveFile(t.Path);
        else
            err = DosReplaceFile(t.Path, form.Bytes.data(), form.Bytes.size(), DosLinks::Follow,
                                 PublishedFileMode);
        if (err) problems.push_back(Problem(t, DosErrorDescription(err)));
        if (passing && DosErrorIsPassing(err)) *passing = true;
    }
    return problems;
}

void PublishReset() {
    State = PublishState{};
}
