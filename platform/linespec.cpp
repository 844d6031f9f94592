#include "platform/linespec.h"

#include <cstring>

#include "platform/decimal.h"

namespace {

struct Prefix {
    const char* Text;
    LineKind Kind;
};
// telnet-passive: before telnet:, which is a prefix of neither.
constexpr Prefix Prefixes[] = {
    {"fd:", LineKind::Fd},
    {"telnet-passive:", LineKind::TelnetPassive},
    {"telnet:", LineKind::Telnet},
    {"tcp:", LineKind::Tcp},
};

}  // namespace

bool ParseLineSpec(const char* spec, LineSpec* out, std::string* why) {
    *out = LineSpec{};
    if (!spec || !*spec || std::strcmp(spec, "stdio") == 0) return true;
    for (const Prefix& p : Prefixes) {
        size_t n = std::strlen(p.Text);
        if (std::strncmp(spec, p.Text, n) != 0) continue;
        out->Kind = p.Kind;
        const char* rest = spec + n;
        if (p.Kind != LineKind::Tcp) {
            long fd = 0;
            if (!ParseDecimal(rest, 65535, &fd)) {
                *why = std::string("\"") + rest + "\" is no descriptor number";
                return false;
            }
            out->Fd = int(fd);
            return true;
        }
        std::string text(rest);
        size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon + 1 == text.size()) {
            *why = std::string("\"") + spec + "\" names no port (tcp:HOST:PORT)";
            return false;
        }
        out->Host = text.substr(0, colon);
        out->Port = text.substr(colon + 1);
        if (out->Host.size() > 2 && out->Host.front() == '[' && out->Host.back() == ']')
            out->Host = out->Host.substr(1, out->Host.size() - 2);
        if (out->Host.empty()) {
            *why = std::string("\"") + spec + "\" names no host (tcp:HOST:PORT)";
            return false;
        }
        return true;
    }
    out->Kind = LineKind::Device;
    out->Path = spec;
    return true;
}

const char* LineKindWord(LineKind kind) {
    switch (kind) {
        case LineKind::Stdio: return "stdio";
        case LineKind::Fd: return "fd";
        case LineKind::Telnet:
        case LineKind::TelnetPassive: return "telnet";
        case LineKind::Tcp: return "tcp";
        case LineKind::Device: return "device";
    }
    return "device";
}
