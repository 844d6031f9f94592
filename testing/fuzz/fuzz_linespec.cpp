// A line spec of any bytes (--line, TARNWICK_COM<n>): read by form alone, a
// descriptor always one a process can have, a host and a port for tcp.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/line.h"
#include "platform/linespec.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string spec(reinterpret_cast<const char*>(data), size);
    spec = spec.substr(0, spec.find('\0'));
    LineSpec line;
    std::string why;
    bool ok = ParseLineSpec(spec.c_str(), &line, &why);
    Require(ok || !why.empty());
    Require(std::strcmp(LineKindWord(line.Kind), LineSpecKind(spec.c_str())) == 0);
    Require((line.Kind == LineKind::Stdio) == LineSpecUsesStdio(spec.c_str()));
    if (!ok) return 0;
    switch (line.Kind) {
        case LineKind::Fd:
        case LineKind::Telnet:
        case LineKind::TelnetPassive: Require(line.Fd >= 0 && line.Fd <= 65535); break;
        case LineKind::Tcp: Require(!line.Host.empty() && !line.Port.empty()); break;
        case LineKind::Device: Require(line.Path == spec); break;
        case LineKind::Stdio: break;
    }
    return 0;
}
