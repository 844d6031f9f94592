// Every text the caller's screens show, by name: the door draws each of them
// from here, so that a language file (door/languagefile.h) can replace any
// of them. The texts are code page 437 bytes and may hold colour codes
// ("@XY@"). The keys each question takes are texts too, one letter for
// each answer. What goes into stored files (the message file's header, the
// quote header, "ANONYMOUS") and whatever the sysop alone reads are no texts
// of this table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/render.h"

enum class TextName : uint8_t {
    EditorTitle,
    EditorHelpFirst,
    EditorHelpSecond,
    Credit,
    Paused,
    PausedDash,
    PressAKey,
    OpeningQuestion,
    OpeningKeys,
    AnonymousQuestion,
    AnonymousKeys,
    Saved,
    Held,
    HeldFull,
    LimitedHours,
    LimitedMinutes,
    Thanks,
    Returning,
    LineNumberQuestion,
    NoSuchLine,
    CommandPrompt,
    CommandKeys,
    Aborted,
    ChatStart,
    IdleQuestion,
    IdleEndsIn,
    IdleMinutes,
    IdleAMinute,
    IdleSeconds,
    IdleEnd,
    PageTitle,
    PageTitleAt,
    PageLeftOn,
    PageMonths,
    PageNoMessage,
    PageLanguage,
    FeedTitle,
    FeedTitleAt,
    FeedMessageBy,
    FeedUnknown,
    Count
};

// What a text may hold in place of a value: nothing, the BBS's name ("%s")
// or a number ("%d"). A text that takes one holds it exactly once.
enum class TextValue : uint8_t { None, BbsName, Number };

struct TextRow {
    TextName Name;
    const char* Key;      // its name in a language file
    const char* Default;  // as the door has always shown it
    int Limit;            // the most characters it may take on its line
    TextValue Value;
    const char* About;  // where the caller sees it
    // The text is the keys a question takes, one letter for each answer in
    // a fixed order, as many as its limit, each A to Z and no two alike.
    bool Keys = false;
};

// The table, in the order of TextName.
const TextRow& TextRowOf(TextName name);
// The row of a language file's name; nullptr for none.
const TextRow* FindTextRow(std::string_view key);

// The text the door shows now: the language file's where one gave it.
std::string_view Text(TextName name);
// The keys of a question (a row whose Keys is set), in capitals: the answer at place
// i of its row's order is the letter at i.
std::string Keys(TextName name);
void SetText(TextName name, std::string_view cp437);

// The characters a text takes on screen, its colour codes taking none and
// its value counted at its widest.
int TextWidth(const TextRow& row, std::string_view cp437);
// The parts of a text around its value ("%s" or "%d"): the whole text is
// before, when it takes none.
struct TextParts {
    std::string_view Before, After;
};
TextParts SplitText(const TextRow& row, std::string_view cp437);

// The words of the published page and feed as the table has them now.
PageTexts PageTextsNow();

// Every text as a language file (UTF-8): a comment with what each is, then
// "name = "text"" with the texts the door shows now.
std::string TextsAsLanguageFile();

void TextsReset();
