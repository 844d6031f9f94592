// The message published outside the door: each --publish FORMAT:PATH is
// written again after every save, removal and restore, from the message file
// as it was just written, under the door's folder lock. Each is written
// whole beside PATH and renamed over it. A message file of no bytes (a save
// with nothing typed, one the sysop took down) is no message: the text
// forms are empty files, the page says so and the picture goes. --render
// writes the same forms (MessageFormOf), but for what only the archive knows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "records/savedmessage.h"
#include "support/render.h"

struct PublishTarget {
    MessageFormat Format = MessageFormat::Ansi;
    std::string Path;
};

// FORMAT:PATH; false when it is not one.
bool ParsePublishTarget(std::string_view text, PublishTarget* out);
// The --publish values given, their paths made absolute where the door was
// started (so that they mean the same once it is in its own folder).
std::vector<PublishTarget> PublishTargetsOf(const char* const* given, int count);

// A form of the message file's bytes: Exists false where the form of no
// message is no file (the picture); a picture that cannot be drawn gives
// the library's reason in Problem.
struct MessageForm {
    bool Exists = true;
    std::string Bytes, Problem;
};
MessageForm MessageFormOf(std::string_view file, MessageFormat format, const MessageFacts& facts);

void SetPublishTargets(const std::vector<PublishTarget>& targets);
// What a form may say of a saved message: the board's name and what the
// archive knows (support/render.h).
MessageFacts FactsOf(const SavedMessage& message, const std::string& boardName);

// A published form is public by nature: one made new is readable by every
// user (a web server runs as another), whatever the umask; one that is
// there keeps its mode.
constexpr int PublishedFileMode = 0644;

// What every form may say of the board besides a message's own facts.
struct PublishSettings {
    std::string BoardName;  // code page 437
    std::string FeedId;     // the atom feed's tag: URI; empty: made from the board and the folder
    std::string FeedUrl;    // where the feed is read (rel="self"); empty: not known
    std::string PageUrl;    // where the page is read (rel="alternate"); empty: not known
    PageTexts Texts = {};   // the page's and the feed's words
};

// Writes every target from the message (the feed from the archive as it now
// is). Returns what could not be written, one reason each; *passing (where
// given) is set when a target failed for a reason that may pass (platform/
// dosfile.h, DosErrorIsPassing), so that writing it again later is worth it.
std::vector<std::string> PublishMessage(const SavedMessage& message,
                                        const PublishSettings& settings, bool* passing = nullptr);
void PublishReset();
