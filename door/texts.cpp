#include "door/texts.h"

#include <cstdio>
#include <string>

#include "door/doorsettings.h"
#include "platform/cp437.h"
#include "support/colourstr.h"

namespace {

// A line of the screen holds 79 characters, the cursor the 80th. Texts that
// share a line share it: the limits of the pause prompt's three, of the idle
// warning's four (one of its three times at a time) and of a question with
// the letter typed after it add up to a line. The editor's title and help
// lines fill their boxes, padded with spaces.
// A published text has a line of its own on a web page.
constexpr int PublishedLimit = 120;
constexpr int CreditLimit =
    79 - int(std::char_traits<char>::length(ProgramTitle));  // after the title

const TextRow Rows[] = {
    {TextName::EditorTitle, "editor-title", "Zidorez az Ovar Uverad Door for Wildcat 3.x ", 44,
     TextValue::None, "the editor's title, in its box"},
    {TextName::EditorHelpFirst, "editor-help-1",
     "Enter your quote to the next caller, you have 99 lines, ESC for a command, ", 75,
     TextValue::None, "the editor's help, its first line in the box under the title"},
    {TextName::EditorHelpSecond, "editor-help-2",
     "CTRL-Q to quote current Vizuruz ad ive Ziru Vurove:", 75, TextValue::None,
     "the editor's help, its second line"},
    {TextName::Credit, "credit", " \xC4 a message for the next caller", CreditLimit,
     TextValue::None, "after the program's title on the opening screen"},
    {TextName::Paused, "paused", "Paused", 30, TextValue::None,
     "the pause after the logon screen, in yellow"},
    {TextName::PausedDash, "paused-dash", " \xC4 ", 9, TextValue::None,
     "the pause, in magenta between its words"},
    {TextName::PressAKey, "press-a-key", "Press a key ", 40, TextValue::None,
     "the pause, in blue, before the key"},
    {TextName::OpeningQuestion, "opening-question",
     "Do you want to leave a message to the next caller? : ", 78, TextValue::None,
     "the question after the opening screen; the caller answers with opening-keys"},
    {TextName::OpeningKeys, "opening-keys", "YN", 2, TextValue::None,
     "the keys of the opening question: first the one for yes, then the one for no", true},
    {TextName::AnonymousQuestion, "anonymous-question", "Post this message as Anonymous? (Y/N):",
     78, TextValue::None, "the question of a save; the caller answers with anonymous-keys"},
    {TextName::AnonymousKeys, "anonymous-keys", "YN", 2, TextValue::None,
     "the keys of the save's question: first the one for anonymous, then the one for not", true},
    {TextName::Saved, "saved", "Zidorez az ovar uverad saved!", 79, TextValue::None,
     "once the message is saved"},
    {TextName::Held, "held", "The sysop reads it first: it waits to be shown to the next callers.",
     79, TextValue::None, "after the save, where the sysop holds messages for approval"},
    {TextName::HeldFull, "held-full",
     "The sysop has too many messages to read: this one is not kept.", 79, TextValue::None,
     "after the save, where too many messages wait for the sysop"},
    {TextName::LimitedHours, "limited-hours",
     "You left a message not long ago: you may leave the next one in %d hours.", 79,
     TextValue::Number,
     "in place of the opening question, to a caller whose turn has not come (limit); %d is "
     "the hours, from 2 on"},
    {TextName::LimitedMinutes, "limited-minutes",
     "You left a message not long ago: you may leave the next one in %d minutes.", 79,
     TextValue::Number, "the same, under two hours; %d is the minutes"},
    {TextName::Thanks, "thanks", "Thanks for using Vizuruz ad ive Ziru Vurove by Kestrix!", 79,
     TextValue::None, "the farewell, after a save or an abort"},
    {TextName::Returning, "returning", "Now returning to %s...", 79, TextValue::BbsName,
     "the farewell's second line; %s is the BBS's name (up to 40 characters)"},
    {TextName::LineNumberQuestion, "line-number-question", "Enter the line #: ", 77,
     TextValue::None, "the Edit command's question; the caller types up to two digits"},
    {TextName::NoSuchLine, "no-such-line", "That line doesn'exist!  @03@(@09@press a key@03@)@0F@",
     78, TextValue::None, "the Edit command, when there is no such line"},
    {TextName::CommandPrompt, "command-prompt",
     "Command? @09@[@0E@S@09@]@03@ave@0F@, @09@[@0E@A@09@]@03@bort@0F@, "
     "@09@[@0E@R@09@]@03@edo@0F@, "
     "@09@[@0E@E@09@]@03@dit@0F@, @09@[@0E@C@09@]@03@ontinue@0F@: ",
     78, TextValue::None, "the editor's commands; the caller answers with command-keys"},
    {TextName::CommandKeys, "command-keys", "SAREC", 5, TextValue::None,
     "the keys of the editor's commands: Save, Abort, Redo, Edit, Continue, in that order", true},
    {TextName::Aborted, "aborted", "Message aborted!", 79, TextValue::None,
     "once the caller aborts the message"},
    {TextName::ChatStart, "chat-start", "The SysOp puts you in chat mode...", 79, TextValue::None,
     "when the sysop starts a chat"},
    {TextName::IdleQuestion, "idle-question", "Are you still there?", 25, TextValue::None,
     "the warning of a caller idle too long, in yellow"},
    {TextName::IdleEndsIn, "idle-ends-in", " Press a key, or the call ends in ", 38,
     TextValue::None, "the warning, in blue, before the time left"},
    {TextName::IdleMinutes, "idle-minutes", "%d minutes", 14, TextValue::Number,
     "the time left, from 2 minutes on; %d is the number"},
    {TextName::IdleAMinute, "idle-a-minute", "a minute", 14, TextValue::None,
     "the time left, about a minute"},
    {TextName::IdleSeconds, "idle-seconds", "%d seconds", 14, TextValue::Number,
     "the time left, under a minute; %d is the number"},
    {TextName::IdleEnd, "idle-end", ".", 2, TextValue::None,
     "the warning's end, after the time left"},
    // The published page's and feed's words, read on the web, not on the
    // caller's screen: a line of their own each.
    {TextName::PageTitle, "page-title", PageTextDefault::Title, PublishedLimit, TextValue::None,
     "the published page's title and heading, where the board has no name"},
    {TextName::PageTitleAt, "page-title-at", PageTextDefault::TitleAt, PublishedLimit,
     TextValue::BbsName, "the page's title and heading; %s is the board's name"},
    {TextName::PageLeftOn, "page-left-on", PageTextDefault::LeftOn, PublishedLimit, TextValue::None,
     "the page, before the time the message was left"},
    {TextName::PageMonths, "page-months", PageTextDefault::Months, PublishedLimit, TextValue::None,
     "the page's twelve months' names, January first, a blank between"},
    {TextName::PageNoMessage, "page-no-message", PageTextDefault::NoMessage, PublishedLimit,
     TextValue::None, "the page when there is no message"},
    {TextName::PageLanguage, "page-language", PageTextDefault::Language, 35, TextValue::None,
     "the page's and the feed's language tag (en, de, ...)"},
    {TextName::FeedTitle, "feed-title", PageTextDefault::FeedTitle, PublishedLimit, TextValue::None,
     "the feed's title, where the board has no name"},
    {TextName::FeedTitleAt, "feed-title-at", PageTextDefault::FeedTitleAt, PublishedLimit,
     TextValue::BbsName, "the feed's title; %s is the board's name"},
    {TextName::FeedMessageBy, "feed-message-by", PageTextDefault::MessageBy, PublishedLimit,
     TextValue::None, "a feed entry's title before its author, where the writer typed nothing"},
    {TextName::FeedUnknown, "feed-unknown", PageTextDefault::Unknown, PublishedLimit,
     TextValue::None, "a feed entry's author where the message names none"},
};
static_assert(sizeof Rows / sizeof Rows[0] == size_t(TextName::Count));

constexpr int BbsNameWidth = 40;  // the longest name the setup takes
constexpr int NumberWidth = 4;

struct TextsState {
    std::string Given[size_t(TextName::Count)];
    bool Set[size_t(TextName::Count)] = {};
};
TextsState State;

const char* Placeholder(TextValue value) {
    return value == TextValue::BbsName ? "%s" : "%d";
}

}  // namespace

const TextRow& TextRowOf(TextName name) {
    return Rows[size_t(name)];
}

const TextRow* FindTextRow(std::string_view key) {
    for (const TextRow& row : Rows)
        if (key == row.Key) return &row;
    return nullptr;
}

std::string_view Text(TextName name) {
    size_t i = size_t(name);
    return State.Set[i] ? std::string_view(State.Given[i]) : std::string_view(Rows[i].Default);
}

std::string Keys(TextName name) {
    std::string keys(Text(name));
    for (char& c : keys)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return keys;
}

void SetText(TextName name, std::string_view cp437) {
    State.Given[size_t(name)] = cp437;
    State.Set[size_t(name)] = true;
}

TextParts SplitText(const TextRow& row, std::string_view cp437) {
    if (row.Value == TextValue::None) return {cp437, {}};
    size_t at = cp437.find(Placeholder(row.Value));
    if (at == std::string_view::npos) return {cp437, {}};
    return {cp437.substr(0, at), cp437.substr(at + 2)};
}

int TextWidth(const TextRow& row, std::string_view cp437) {
    TextParts parts = SplitText(row, cp437);
    int value = row.Value == TextValue::BbsName  ? BbsNameWidth
                : row.Value == TextValue::Number ? NumberWidth
                                                 : 0;
    if (parts.Before.size() == cp437.size()) value = 0;
    return VisibleLength(parts.Before) + value + VisibleLength(parts.After);
}

PageTexts PageTextsNow() {
    PageTexts texts;
    texts.Title = Text(TextName::PageTitle);
    texts.TitleAt = Text(TextName::PageTitleAt);
    texts.LeftOn = Text(TextName::PageLeftOn);
    texts.Months = Text(TextName::PageMonths);
    texts.NoMessage = Text(TextName::PageNoMessage);
    texts.Language = Text(TextName::PageLanguage);
    texts.FeedTitle = Text(TextName::FeedTitle);
    texts.FeedTitleAt = Text(TextName::FeedTitleAt);
    texts.MessageBy = Text(TextName::FeedMessageBy);
    texts.Unknown = Text(TextName::FeedUnknown);
    return texts;
}

std::string TextsAsLanguageFile() {
    std::string out =
        "# The texts of the caller's screens, for tarnwick --language: one\n"
        "# name = \"text\" line each, in UTF-8 (the quotes keep the spaces at the\n"
        "# text's ends). Colour codes (@XY@: background and foreground digit) take\n"
        "# no room. A text left out is the door's own.\n";
    for (const TextRow& row : Rows) {
        char limit[80];
        std::snprintf(limit, sizeof limit, " (at most %d characters)", row.Limit);
        out += "\n# " + std::string(row.About) + limit + "\n";
        out += std::string(row.Key) + " = \"" + Cp437ToUtf8(Text(row.Name)) + "\"\n";
    }
    return out;
}

void TextsReset() {
    State = TextsState{};
}
