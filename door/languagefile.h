// A language file: the caller's texts (door/texts.h) in another language.
// One "name = text" line each in UTF-8, the text stored as code page 437; a
// text in double quotes keeps the spaces at its ends (the quotes are not
// part of it). Blank lines and lines that begin with "#" are nothing. A
// text the file leaves out stays the door's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "door/texts.h"

struct LanguageEntry {
    int Line = 0;
    TextName Name = TextName::Count;
    std::string Text;  // code page 437
};

// Fatal: the file cannot be used (a call with it ends with exit 1); else a
// line that is left out (a name the door does not know, perhaps from a
// later version's file).
struct LanguageProblem {
    int Line = 0;
    bool Fatal = false;
    std::string Text;
};

// The file's bytes read: its texts and its problems, each in the order of
// its lines.
void ParseLanguageFile(std::string_view bytes, std::vector<LanguageEntry>* entries,
                       std::vector<LanguageProblem>* problems);

// The file at path read: false, with *error, where it cannot be read.
bool ReadLanguageFile(const std::string& path, std::vector<LanguageEntry>* entries,
                      std::vector<LanguageProblem>* problems, std::string* error);

// The file's texts made the door's; false, with *error ("PATH line N: ...")
// and no text changed, for a file that cannot be read or has a fatal problem.
bool LoadLanguageFile(const std::string& path, std::string* error);
