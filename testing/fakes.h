// Shared fakes for the unit tests: a recording FOSSIL line with a carrier
// switch, a scripted keyboard and caller that act whenever the program would
// sleep, a settable clock, halts turned into exceptions, a scratch folder.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"

struct HaltException {
    int Code;
};

// Whatever the program waits for when the script has nothing left.
struct ScriptExhausted {};

struct FakeLine {
    std::string Sent;              // every byte transmitted, in order
    std::deque<uint8_t> Incoming;  // bytes the caller has typed, not yet received
    bool Carrier = true;
    bool Initialised = false;
    bool AnswerInit = true;
    std::vector<uint8_t> LineBytes;  // parameter bytes of function 00h
    int Calls = 0;
    int Purges = 0;
};

FakeLine& FakeSerial();

// One thing that happens while the program sleeps.
struct ScriptEvent {
    enum Kind { LocalKeys, LocalExtended, CallerBytes, NextMinute, DropCarrier, WaitTimesOut } What;
    std::string Bytes;      // keys or bytes; the scan code for LocalExtended
    std::string CallerToo;  // caller bytes that arrive at the same moment
};

ScriptEvent Local(std::string keys);
ScriptEvent LocalScan(uint8_t scan);
ScriptEvent Caller(std::string bytes);
ScriptEvent MinutePasses();
ScriptEvent HangUp();
// Nothing arrives: the wait sleeps its whole time-out (one with none would
// sleep for ever, which ends the test).
ScriptEvent Quiet();
ScriptEvent LocalAndCaller(std::string keys, std::string bytes);

// Installs all fakes: every module reset, the recording line, the scripted
// waits, a clock at 12:00:00, Halt throwing HaltException.
void InstallFakes();
// The fakes, and a caller on COM1 whose terminal takes ANSI colour.
void InstallRemoteCaller();
// A whole door call in memory: every door module reset, a remote caller with
// 60 minutes, the caller "Sam Sysop" and the board "Test BBS".
void InstallDoorCall();
void Script(std::vector<ScriptEvent> events);
void AddScript(ScriptEvent event);
bool ScriptDone();

// The settable clock.
void SetClockTime(int hour, int minute, int second);
TimeOfDay FakeNow();
// Milliseconds that the program slept, in all.
int64_t SleptMs();

// A fresh folder made the working folder for the life of the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::string& Path() const { return Folder; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;

private:
    std::string Folder;
    std::string Previous;
};

// The text of one row of the screen model, from column 1 to 80 (screen rows).
std::string ScreenRowText(int row);
// Attribute at a screen position.
uint8_t ScreenAttrAt(int column, int row);
