// A door run in memory: every module reset, the fakes in place, a caller on
// COM1 with ANSI colour, and the editor driven by a script of keys.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "door/doorsettings.h"
#include "door/editor.h"
#include "door/run.h"
#include "door/statusbar.h"
#include "kit/kit.h"
#include "support/doorsys.h"
#include "testing/fakes.h"

class DoorTest : public ::testing::Test {
protected:
    void SetUp() override { InstallDoorCall(); }
    // Runs the editor until the script runs out or the program ends; returns the
    // exit code, or -1 when the editor was still waiting for a key.
    int Edit(std::vector<ScriptEvent> events) {
        Script(std::move(events));
        try {
            EditMessage();
            return 0;
        } catch (const ScriptExhausted&) {
            return -1;
        } catch (const HaltException& e) {
            return e.Code;
        }
    }
    std::string Text(int n) { return std::string(MessageLine(n).View()); }
};
