// Both programs' command lines of any words (NUL between them): each is a
// run, help, version or an error with its reason, and what it keeps points
// into the words given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "door/modes.h"
#include "door/options.h"
#include "setup/setupoptions.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words = {"tarnwick"};
    std::string word;
    for (size_t i = 0; i < size && words.size() < 64; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(char(data[i]));
        }
    }
    words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = int(words.size());

    DoorOptions door;
    char error[200] = "";
    OptionsResult result = ParseDoorOptions(argc, argv.data(), &door, error, sizeof error);
    if (result == OptionsResult::Error) Require(error[0] != '\0');
    if (result == OptionsResult::Run) {
        Require(door.PublishedCount >= 0 && door.PublishedCount <= MaxPublished);
        Require(door.Keep >= 0 && door.Keep <= MaxKept);
        Require(door.IdleMinutes >= 0 && door.IdleMinutes <= 1440);
        // What the run's mode does not take was refused.
        const DoorModeRow& mode = ModeOf(door);
        Require((door.Given & ~mode.Takes) == 0);
        Require((mode.ValueName != nullptr) == (door.ModeValue != nullptr));
        Require(!door.DropFile || (mode.Takes & DropFileBit));
    }
    DoorOptions salvaged;
    SalvageDoorOptions(argc, argv.data(), &salvaged);
    for (const char* kept : {salvaged.Home, salvaged.Log, salvaged.Line}) {
        if (!kept) continue;
        bool inside = false;
        for (int i = 1; i < argc; ++i)
            inside = inside ||
                     (kept >= argv[size_t(i)] && kept <= argv[size_t(i)] + words[size_t(i)].size());
        Require(inside && *kept);
    }

    SetupOptions setup;
    error[0] = '\0';
    words[0] = "tarnwick-setup";
    argv[0] = words[0].data();
    SetupOptionsResult setupResult =
        ParseSetupOptions(argc, argv.data(), &setup, error, sizeof error);
    if (setupResult == SetupOptionsResult::Error) Require(error[0] != '\0');
    if (setupResult == SetupOptionsResult::Apply) {
        ConfigRecord record = NewConfigRecord();
        char why[200] = "";
        if (!ApplySetupOptions(setup, &record, why, sizeof why)) Require(why[0] != '\0');
    }
    return 0;
}
