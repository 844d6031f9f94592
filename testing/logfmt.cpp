#include "testing/logfmt.h"

#include <cstdint>

#include "platform/cp437.h"

namespace {

bool KeyByte(unsigned char c) {
    return c > ' ' && c != '=' && c != '"' && c != 127;
}
bool BareByte(unsigned char c) {
    return c > ' ' && c != '=' && c != '"';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted value from just after its opening quote; *at ends after the
// closing one.
bool Quoted(const std::string& line, size_t* at, std::string* value, std::string* why) {
    for (size_t i = *at; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c < ' ') return *why = "a raw control character in a quoted value", false;
        if (c != '\\') {
            value->push_back(char(c));
            continue;
        }
        if (++i == line.size()) break;
        switch (line[i]) {
            case '"': value->push_back('"'); break;
            case '\\': value->push_back('\\'); break;
            case '/': value->push_back('/'); break;
            case 'b': value->push_back('\b'); break;
            case 'f': value->push_back('\f'); break;
            case 'n': value->push_back('\n'); break;
            case 'r': value->push_back('\r'); break;
            case 't': value->push_back('\t'); break;
            case 'u': {
                uint32_t code = 0;
                for (int k = 1; k <= 4; ++k) {
                    int d = i + size_t(k) < line.size() ? HexDigit(line[i + size_t(k)]) : -1;
                    if (d < 0) return *why = "a \\u escape without four hexadecimal digits", false;
                    code = code << 4 | uint32_t(d);
                }
                if (code >= 0xD800 && code <= 0xDFFF)
                    return *why = "a surrogate in a \\u escape", false;
                char utf8[4];
                value->append(utf8, size_t(EncodeUtf8(char32_t(code), utf8)));
                i += 4;
                break;
            }
            default: return *why = std::string("an escape no reader knows: \\") + line[i], false;
        }
    }
    return *why = "a quoted value that is not closed", false;
}

}  // namespace

bool ReadLogfmtStrictly(const std::string& line,
                        std::vector<std::pair<std::string, std::string>>* pairs, std::string* why) {
    pairs->clear();
    if (!IsUtf8(line)) return *why = "not UTF-8", false;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < line.size() && KeyByte(static_cast<unsigned char>(line[i]))) ++i;
        if (i == start) return *why = "a pair without a key at byte " + std::to_string(i), false;
        std::string key = line.substr(start, i - start), value;
        if (i == line.size() || line[i] != '=')
            return *why = "a key without a value: " + key, false;
        ++i;
        if (i < line.size() && line[i] == '"') {
            ++i;
            if (!Quoted(line, &i, &value, why)) return false;
        } else {
            size_t begin = i;
            while (i < line.size() && BareByte(static_cast<unsigned char>(line[i]))) ++i;
            value = line.substr(begin, i - begin);
        }
        if (i < line.size() && line[i] != ' ')
            return *why = "no blank after the value of " + key, false;
        pairs->emplace_back(key, value);
    }
    return true;
}
