// The message file in the forms it is published in outside the door: as the
// ANSI file a BBS shows (code page 437 or UTF-8), as plain text, and as a web
// page. Each is the message as the door shows it to a caller with graphics
// (support/messagetext.h): the door's own clear and pause act, colour codes
// are colours (read by support/colourcode.h), and nothing else a file holds
// becomes a control or markup. The picture form is support/picture.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every form the message is published in, in the order of the one list of
// their names (render.cpp): the picture is support/picture.h, the feed of the
// archive's messages records/feed.h. All but the feed are forms of the
// message file alone, which --render writes.
enum class MessageFormat : uint8_t { Ansi, Utf8, Text, Html, Png, Json, Atom };

// Its name ("ansi"); false for a name that is none.
bool ParseMessageFormat(std::string_view name, MessageFormat* out);
const char* MessageFormatName(MessageFormat format);
// Whether it is a form of the message file alone (--render takes it).
bool FormOfTheFile(MessageFormat format);
// The names for a reason: "ansi, utf8, text, html, png, json or atom" (of
// the file's forms alone with fileOnly).
std::string MessageFormatNames(bool fileOnly);

// What a form may say of the message besides its text: the board's name
// (code page 437, from TARNWICK.CFG), and what only the archive knows: the
// message's id, when it was left (the time as the call log writes it, RFC
// 3339) and on which node. Empty, or -1: unknown.
// The words of the page and the feed, in code page 437 (a language file's,
// where one gives them; the door's table of texts, door/texts.h, holds
// them): the page's title, with and without the board's name ("%s"), what
// stands before the time a message was left, the twelve months' names, the
// page of no message, the page's language tag; the feed's title, an
// untitled entry's, and the name of an author nobody knows.
namespace PageTextDefault {
constexpr const char* Title = "The message for the next caller";
constexpr const char* TitleAt = "The message for the next caller at %s";
constexpr const char* LeftOn = "Left on ";
constexpr const char* Months =
    "January February March April May June July August September October November December";
constexpr const char* NoMessage = "There is no message yet.";
constexpr const char* Language = "en";
constexpr const char* FeedTitle = "The messages for the next caller";
constexpr const char* FeedTitleAt = "The messages for the next caller at %s";
constexpr const char* MessageBy = "A message by ";
constexpr const char* Unknown = "Unknown";
}  // namespace PageTextDefault
struct PageTexts {
    std::string Title = PageTextDefault::Title;
    std::string TitleAt = PageTextDefault::TitleAt;
    std::string LeftOn = PageTextDefault::LeftOn;
    std::string Months = PageTextDefault::Months;
    std::string NoMessage = PageTextDefault::NoMessage;
    std::string Language = PageTextDefault::Language;
    std::string FeedTitle = PageTextDefault::FeedTitle;
    std::string FeedTitleAt = PageTextDefault::FeedTitleAt;
    std::string MessageBy = PageTextDefault::MessageBy;
    std::string Unknown = PageTextDefault::Unknown;
};
// A title of the texts: with the board's name where there is one (UTF-8).
std::string TitleOf(const std::string& plain, const std::string& at, const std::string& boardUtf8);

struct MessageFacts {
    std::string BoardName;
    std::string Id;
    std::string Time;
    int Node = -1;
    PageTexts Texts = {};
};

// ansi: code page 437, the door's colour sequences, CR LF, ESC[2J ESC[H for
// the clear and ESC[0m at the end; each "@" and "|" of the text is followed
// by the colour sequence in effect (ESC[0m before the first), and so is each
// "%", "~", "$", "^" and "`", and every line opens with a colour sequence, so
// that no board that shows the file reads a code of its own there. utf8: the same
// with every glyph in UTF-8.
// text: UTF-8 without colours or escapes, LF line ends. html: a page that
// needs nothing else: the board's name in its title and heading, when the
// message was left, and the message in a <pre> on black in the sixteen PC
// colours, its 80 columns as wide as the window. (png: the ansi form without
// its clear, for the picture.) The colours of the html and png forms are
// what a caller's terminal shows for the ansi form's sequences, which for a
// colour code with background 8 or 9 (a sequence ending in ";", read as a
// reset) are the terminal's own.
std::string RenderMessage(std::string_view file, MessageFormat format,
                          const MessageFacts& facts = {});

// json: one object of the facts, the author as the next caller sees it, and
// the lines as text and as runs of colours (support/messagejson.h).

// A UTF-8 text as HTML or XML character data or an attribute's value: the
// five characters of markup as references, and no control but LF and TAB.
void AppendEscaped(std::string* out, std::string_view utf8);

// The page's message alone (its <pre>), each run's colours in its own
// style as well as its classes: the feed's content, which a reader shows
// without the page's style sheet.
std::string RenderFeedMarkup(std::string_view file);

// What each form is when there is no message: empty, or for html a page and
// for json an object that say so.
std::string RenderNoMessage(MessageFormat format, const MessageFacts& facts = {});

// The PC colours as CSS colours, 0 black to 15 white.
extern const char* const PcColourCss[16];
