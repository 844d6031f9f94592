#include "support/colourstr.h"

namespace {

// Length of the colour code starting at i, or 0 for an ordinary character.
// The two characters between the "@" signs are not looked at.
size_t CodeAt(std::string_view text, size_t i) {
    return text[i] == '@' && i + 3 < text.size() && text[i + 3] == '@' ? 4 : 0;
}

}  // namespace

String255 TrimRight(std::string_view text) {
    if (text.empty()) return String255();
    size_t k = text.find_last_not_of(' ');
    return String255(text.substr(0, k == std::string_view::npos ? 1 : k + 1));
}

String255 PadOrCut(std::string_view text, int width) {
    String255 out(text.substr(0, size_t(width) < text.size() ? size_t(width) : text.size()));
    while (out.Size() < width) out.Append(' ');
    return out;
}

String255 Initials(std::string_view name) {
    String255 out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i != 0 && name[i - 1] != ' ') continue;
        char c = name[i];
        c = UpperCase(c);
        out.Append(c);
    }
    return out;
}

int VisibleLength(std::string_view text) {
    int count = 0;
    for (size_t i = 0; i < text.size();) {
        size_t code = CodeAt(text, i);
        if (code) {
            i += code;
        } else {
            ++count;
            ++i;
        }
    }
    return count;
}

String255 StripColourCodes(std::string_view text) {
    String255 out;
    for (size_t i = 0; i < text.size();) {
        size_t code = CodeAt(text, i);
        if (code) {
            i += code;
        } else {
            out.Append(text[i++]);
        }
    }
    return out;
}

bool EndsInColourCode(std::string_view text) {
    return text.size() > 3 && text.back() == '@' && text[text.size() - 4] == '@';
}
