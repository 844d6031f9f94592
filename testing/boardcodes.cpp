#include "testing/boardcodes.h"

namespace {

char At(std::string_view t, size_t i) {
    return i < t.size() ? t[i] : '\0';
}
bool Digit(char c) {
    return c >= '0' && c <= '9';
}
bool Upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool Alpha(char c) {
    return Upper(c) || (c >= 'a' && c <= 'z');
}
bool UpperHex(char c) {
    return Digit(c) || (c >= 'A' && c <= 'F');
}
bool Hex(char c) {
    return UpperHex(c) || (c >= 'a' && c <= 'f');
}
bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool Control(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
}

// putmsg.cpp:451 hands every "@" to show_atcode (atcodes.cpp:117): the code
// is the text up to the next "@" within 127 bytes, refused when it begins
// with a digit or holds white space; every name it knows begins with a
// printable character.
bool SynchronetAt(std::string_view t, size_t at) {
    size_t end = t.find('@', at + 1);
    if (end == std::string_view::npos || end - at - 1 > 126 || end == at + 1) return false;
    std::string_view name = t.substr(at + 1, end - at - 1);
    if (Digit(name[0]) || Control(name[0])) return false;
    for (char c : name)
        if (Blank(c)) return false;
    return true;
}
// putmsg.cpp:254, P_PCBOARD: "@X" and two upper-case hex digits.
bool PcboardAt(std::string_view t, size_t at) {
    return At(t, at + 1) == 'X' && UpperHex(At(t, at + 2)) && UpperHex(At(t, at + 3));
}
// putmsg.cpp:272, P_WILDCAT: "@", two upper-case hex digits, "@".
bool WildcatAt(std::string_view t, size_t at) {
    return UpperHex(At(t, at + 1)) && UpperHex(At(t, at + 2)) && At(t, at + 3) == '@';
}
// putmsg.cpp:278, P_RENEGADE: "|" and two digits; putmsg.cpp:293,
// P_CELERITY: "|" and a letter.
bool SynchronetPipe(std::string_view t, size_t at) {
    return (Digit(At(t, at + 1)) && Digit(At(t, at + 2))) || Alpha(At(t, at + 1));
}
// core/ansi_escape_parser.js:175: /%([A-Z]{2})([0-9]{1,2})?(\(…\))*/.
bool EnigmaPercent(std::string_view t, size_t at) {
    return Upper(At(t, at + 1)) && Upper(At(t, at + 2));
}
// SRC/main/typetext.c:342 (parsepipes): "|" and two digits; :453 "@X" and
// two hex digits.
bool DaydreamPipe(std::string_view t, size_t at) {
    return Digit(At(t, at + 1)) && Digit(At(t, at + 2));
}
bool DaydreamAt(std::string_view t, size_t at) {
    return At(t, at + 1) == 'X' && Hex(At(t, at + 2)) && Hex(At(t, at + 3));
}
// SRC/main/typetext.c:1081 and :1097 (formatted_print): "~#" and a token
// of two letters (istoken, either case), some of them with an argument up
// to "|".
bool DaydreamTilde(std::string_view t, size_t at) {
    return At(t, at + 1) == '#' && Alpha(At(t, at + 2)) && Alpha(At(t, at + 3));
}
// common/output.cpp:383: "|" and a digit (a colour), "@", "{" or "[" (a
// macro, an expression, a movement) or "#" (a colour).
bool WwivPipe(std::string_view t, size_t at) {
    char c = At(t, at + 1);
    return Digit(c) || c == '@' || c == '{' || c == '[' || c == '#';
}
// src/bbs.c:549 (s_displayansi_pause): "@" and then "@PAUSE@@".
bool MagickaAt(std::string_view t, size_t at) {
    return t.substr(at + 1, 8) == "@PAUSE@@";
}
// Renegade's manual (MCI codes): "%" and two characters, letters, digits or
// "#"; "|" and two digits for colours.
bool RenegadePercent(std::string_view t, size_t at) {
    auto part = [](char c) { return Alpha(c) || Digit(c) || c == '#'; };
    return part(At(t, at + 1)) && part(At(t, at + 2));
}
// Mystic's display codes: "|" and two characters; "$" and a letter with
// two digits ($C##, $D##C, $L##, $R##, …).
bool MysticPipe(std::string_view t, size_t at) {
    return !Control(At(t, at + 1)) && !Blank(At(t, at + 1)) && !Control(At(t, at + 2)) &&
           !Blank(At(t, at + 2));
}
bool MysticDollar(std::string_view t, size_t at) {
    return Alpha(At(t, at + 1)) && Digit(At(t, at + 2)) && Digit(At(t, at + 3));
}
// Telegard: a backtick and two hex digits.
bool TelegardBacktick(std::string_view t, size_t at) {
    return Hex(At(t, at + 1)) && Hex(At(t, at + 2));
}
// Iniquity: "^" and a code letter, with two digits for some.
bool IniquityCaret(std::string_view t, size_t at) {
    return Alpha(At(t, at + 1));
}

}  // namespace

const std::vector<BoardCodeGrammar>& BoardCodeGrammars() {
    static const std::vector<BoardCodeGrammar> rows = {
        {"Synchronet", '@', "src/sbbs3/putmsg.cpp:451, atcodes.cpp:117", SynchronetAt},
        {"Synchronet (PCBoard)", '@', "src/sbbs3/putmsg.cpp:254", PcboardAt},
        {"Synchronet (Wildcat)", '@', "src/sbbs3/putmsg.cpp:272", WildcatAt},
        {"Synchronet (Renegade, Celerity)", '|', "src/sbbs3/putmsg.cpp:278, :293", SynchronetPipe},
        {"ENiGMA", '%', "core/ansi_escape_parser.js:175", EnigmaPercent},
        {"DayDream", '|', "SRC/main/typetext.c:342", DaydreamPipe},
        {"DayDream", '@', "SRC/main/typetext.c:453", DaydreamAt},
        {"DayDream", '~', "SRC/main/typetext.c:1081, :1097", DaydreamTilde},
        {"WWIV", '|', "common/output.cpp:383", WwivPipe},
        {"Magicka", '@', "src/bbs.c:549", MagickaAt},
        {"Renegade", '%', "Renegade manual, MCI codes", RenegadePercent},
        {"Mystic", '|', "Mystic display codes", MysticPipe},
        {"Mystic", '$', "Mystic display codes, formatting", MysticDollar},
        {"Telegard", '`', "Telegard manual, colour codes", TelegardBacktick},
        {"Iniquity", '^', "Iniquity manual, codes", IniquityCaret},
    };
    return rows;
}

std::vector<std::string> BoardCodesIn(std::string_view text) {
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i)
        for (const BoardCodeGrammar& g : BoardCodeGrammars())
            if (text[i] == g.Introducer && g.StartsAt(text, i))
                found.push_back(std::string(g.Board) + " " + g.Introducer + ": " +
                                std::string(text.substr(i, 12)));
    return found;
}
