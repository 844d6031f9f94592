#include "support/optionwords.h"

namespace {

enum class Quoting : unsigned char { None, Single, Double };

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

bool SplitOptionWords(std::string_view text, std::vector<std::string>* words, std::string* error) {
    words->clear();
    Quoting now = Quoting::None;
    bool inWord = false;
    std::string word;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (now) {
            case Quoting::Single:
                if (c == '\'')
                    now = Quoting::None;
                else
                    word.push_back(c);
                break;
            case Quoting::Double:
                if (c == '"') {
                    now = Quoting::None;
                } else if (c == '\\' && i + 1 < text.size() &&
                           std::string_view("\"\\$`").find(text[i + 1]) != std::string_view::npos) {
                    word.push_back(text[++i]);
                } else {
                    word.push_back(c);
                }
                break;
            case Quoting::None:
                if (Blank(c)) {
                    if (inWord) words->push_back(word);
                    word.clear();
                    inWord = false;
                    break;
                }
                inWord = true;
                if (c == '\'') {
                    now = Quoting::Single;
                } else if (c == '"') {
                    now = Quoting::Double;
                } else if (c == '\\') {
                    if (i + 1 == text.size()) {
                        *error = "a backslash ends it";
                        return false;
                    }
                    word.push_back(text[++i]);
                } else {
                    word.push_back(c);
                }
                break;
        }
    }
    if (now != Quoting::None) {
        *error = now == Quoting::Single ? "a ' is not closed" : "a \" is not closed";
        return false;
    }
    if (inWord) words->push_back(word);
    return true;
}
