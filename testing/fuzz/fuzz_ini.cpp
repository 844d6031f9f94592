// TARNWICK.INI of any bytes: refused with a reason naming the file, or
// settings the file takes, each name once (but publish), no value holding
// a control character, and each either applied or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "door/doorini.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DoorIniReset();
    const std::string path = "/door/TARNWICK.INI";
    std::vector<IniSetting> settings;
    std::string error;
    if (!ParseDoorIni(path, std::string(reinterpret_cast<const char*>(data), size), &settings,
                      &error)) {
        Require(error.compare(0, path.size(), path) == 0);
        return 0;
    }
    for (size_t i = 0; i < settings.size(); ++i) {
        const IniSetting& s = settings[i];
        Require(s.Line > 0 && IniTakes(s.Option));
        for (char c : s.Value) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        for (size_t j = 0; j < i; ++j)
            Require(settings[j].Option != s.Option || s.Option == DoorOption::Publish);
    }
    DoorOptions options;
    if (!ApplyDoorIni(path, settings, "/door", &options, &error))
        Require(error.compare(0, path.size(), path) == 0);
    return 0;
}
