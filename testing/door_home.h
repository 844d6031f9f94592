// A door's folder for the end-to-end tests of what a sysop keeps there:
// TARNWICK.CFG and MLOGON.ASC written, calls from node folders of their
// own with the folder as home, the sysop's commands, the log read back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "testing/e2e.h"

// The folder, and the runs a test makes in it.
class DoorHome : public ::testing::Test {
public:
    static constexpr const char* Message = "HELLO3.BBS";

protected:
    void SetUp() override {
        Home.Write("TARNWICK.CFG", MakeConfig("Test BBS", Message));
        Home.Write("MLOGON.ASC", "%CLSHello\r\n");
    }
    // A call from a node folder of its own, with the door's folder as home.
    std::unique_ptr<DoorRun> Call(const std::string& user, std::vector<std::string> args = {},
                                  std::vector<std::string> env = {}) {
        Nodes.push_back(std::make_unique<TempDir>());
        return CallFromNode(Home.Path(), *Nodes.back(), user, args, env);
    }
    void Saves(const std::string& user, const std::string& text,
               std::vector<std::string> args = {}) {
        auto run = Call(user, args);
        CallerIntoEditor(*run);
        CallerTypes(*run, text, text);
        CallerSaves(*run, "n");
        EXPECT_EQ(run->WaitExit(), 0) << run->Stderr;
    }
    RunOutput Command(std::vector<std::string> args, std::vector<std::string> env = {}) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = {"--home", Home.Path()};
        options.Args.insert(options.Args.end(), args.begin(), args.end());
        options.Env = {"COLUMNS=300"};
        options.Env.insert(options.Env.end(), env.begin(), env.end());
        return RunForOutput(Home.Path(), options);
    }
    std::map<std::string, std::string> LastLogLine() {
        auto lines = TextLines(Home.Read("TARNWICK.LOG"));
        return lines.empty() ? std::map<std::string, std::string>{} : LogFields(lines.back());
    }
    TempDir Home;
    std::vector<std::unique_ptr<TempDir>> Nodes;
};
