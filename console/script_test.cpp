// Runs the script files of console/scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "testing/script.h"

namespace {

class ScriptTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptTest, Cases) {
    int cases = 0;
    auto failures = RunScriptFile(GetParam(), &cases);
    EXPECT_GT(cases, 0);
    for (const auto& f : failures)
        ADD_FAILURE() << GetParam() << ":" << f.LineNumber << " [" << f.Case << "] " << f.Message;
}

std::vector<std::string> ScriptFiles() {
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::directory_iterator(std::string(SCRIPT_DIR)))
        if (entry.path().extension() == ".script") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

INSTANTIATE_TEST_SUITE_P(Console, ScriptTest, ::testing::ValuesIn(ScriptFiles()),
                         [](const auto& info) {
                             return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
