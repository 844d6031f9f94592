#include "testing/fakes.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/console.h"
#include "door/doorsettings.h"
#include "door/editor.h"
#include "door/run.h"
#include "kit/kit.h"
#include "platform/halt.h"
#include "platform/wait.h"
#include "support/doorsys.h"

namespace {

FakeLine TheLine;
std::deque<ScriptEvent> Events;
TimeOfDay Now{12, 0, 0, 0};
int64_t Monotonic = 0;
int64_t Slept = 0;

void FakeInterrupt(FossilRegisters& regs) {
    ++TheLine.Calls;
    int function = regs.AX >> 8;
    uint8_t al = uint8_t(regs.AX & 0xFF);
    switch (function) {
        case 0x00: TheLine.LineBytes.push_back(al); break;
        case 0x01: TheLine.Sent.push_back(char(al)); break;
        case 0x02:
            if (TheLine.Incoming.empty()) throw ScriptExhausted{};
            regs.AX = TheLine.Incoming.front();
            TheLine.Incoming.pop_front();
            break;
        case 0x03:
            regs.AX =
                uint16_t((TheLine.Incoming.empty() ? 0 : 0x0100) | (TheLine.Carrier ? 0x80 : 0));
            break;
        case 0x04:
            TheLine.Initialised = true;
            regs.AX = TheLine.AnswerInit ? FossilSignature : 0;
            break;
        case 0x0A:
            ++TheLine.Purges;
            TheLine.Incoming.clear();
            break;
        case 0x0C: regs.AX = TheLine.Incoming.empty() ? 0xFFFF : TheLine.Incoming.front(); break;
        default: break;
    }
}

void AdvanceMs(int64_t ms) {
    Monotonic += ms;
    int64_t total =
        ((Now.Hour * 60 + Now.Minute) * 60 + Now.Second) * 1000 + Now.Hundredths * 10 + ms;
    total %= 24LL * 3600 * 1000;
    Now.Hour = int(total / 3600000);
    Now.Minute = int(total / 60000 % 60);
    Now.Second = int(total / 1000 % 60);
    Now.Hundredths = int(total % 1000 / 10);
}

void Apply(const ScriptEvent& e) {
    switch (e.What) {
        case ScriptEvent::LocalKeys:
            for (char c : e.Bytes) ConsolePushKey(uint8_t(c));
            break;
        case ScriptEvent::LocalExtended: ConsolePushExtended(uint8_t(e.Bytes[0])); break;
        case ScriptEvent::CallerBytes:
            for (char c : e.Bytes) TheLine.Incoming.push_back(uint8_t(c));
            break;
        case ScriptEvent::NextMinute: AdvanceMs(MsUntilNextMinute()); break;
        case ScriptEvent::DropCarrier: TheLine.Carrier = false; break;
        case ScriptEvent::WaitTimesOut: break;
    }
    for (char c : e.CallerToo) TheLine.Incoming.push_back(uint8_t(c));
}

// The program would sleep. A fixed pause passes on the clock; a wait for
// input lets the next event of the script happen, and with none left the
// program would wait for ever, which ends the test.
void OnWait(int timeoutMs, bool forInput) {
    if (!forInput) {
        AdvanceMs(timeoutMs);
        Slept += timeoutMs;
        return;
    }
    if (Events.empty()) throw ScriptExhausted{};
    ScriptEvent e = Events.front();
    Events.pop_front();
    if (e.What == ScriptEvent::WaitTimesOut) {
        if (timeoutMs < 0) throw ScriptExhausted{};
        AdvanceMs(timeoutMs);
        Slept += timeoutMs;
    }
    Apply(e);
}

void OnHalt(int code) {
    throw HaltException{code};
}

TimeOfDay ClockNowFake() {
    return Now;
}
int64_t ClockMonoFake() {
    return Monotonic;
}
// The fake time of day on 24 December 2026, one hour east of UTC.
LocalDateTime ClockLocalFake() {
    LocalDateTime t;
    t.Year = 2026, t.Month = 12, t.Day = 24;
    t.Hour = Now.Hour, t.Minute = Now.Minute, t.Second = Now.Second;
    t.OffsetMinutes = 60;
    t.EpochSeconds =
        1798066800 + Now.Hour * 3600 + Now.Minute * 60 + Now.Second;  // 2026-12-24T00:00:00+01:00
    t.Nanoseconds = Now.Hundredths * 10000000;
    return t;
}
const ClockOps FakeClock = {ClockNowFake, ClockMonoFake, ClockLocalFake};

}  // namespace

FakeLine& FakeSerial() {
    return TheLine;
}

ScriptEvent Local(std::string keys) {
    return ScriptEvent{ScriptEvent::LocalKeys, std::move(keys), {}};
}
ScriptEvent LocalScan(uint8_t scan) {
    return ScriptEvent{ScriptEvent::LocalExtended, std::string(1, char(scan)), {}};
}
ScriptEvent Caller(std::string bytes) {
    return ScriptEvent{ScriptEvent::CallerBytes, std::move(bytes), {}};
}
ScriptEvent MinutePasses() {
    return ScriptEvent{ScriptEvent::NextMinute, {}, {}};
}
ScriptEvent HangUp() {
    return ScriptEvent{ScriptEvent::DropCarrier, {}, {}};
}
ScriptEvent Quiet() {
    return ScriptEvent{ScriptEvent::WaitTimesOut, {}, {}};
}
ScriptEvent LocalAndCaller(std::string keys, std::string bytes) {
    return ScriptEvent{ScriptEvent::LocalKeys, std::move(keys), std::move(bytes)};
}

void InstallFakes() {
    KitResetAll();
    TheLine = FakeLine{};
    Events.clear();
    Now = TimeOfDay{12, 0, 0, 0};
    Monotonic = 0;
    Slept = 0;
    SetClockOps(&FakeClock);
    SetHaltHook(OnHalt);
    SetFossilInterrupt(FakeInterrupt);
    SetIoWaitHook(OnWait);
    ConsoleWatchModel();
}

void InstallRemoteCaller() {
    InstallFakes();
    Kit().ComPort = 1;
    Kit().RemoteMode = true;
    Kit().GraphicsMode = "GR";
}

void InstallDoorCall() {
    DoorResetAll();
    InstallRemoteCaller();
    Kit().MinutesLeft = 60;
    Door().MinutesShown = 60;
    Door().BbsName = "Test BBS";
    DropInfo().UserName = "Sam Sysop";
}

void Script(std::vector<ScriptEvent> events) {
    Events.clear();
    for (auto& e : events) Events.push_back(std::move(e));
}
void AddScript(ScriptEvent event) {
    Events.push_back(std::move(event));
}
bool ScriptDone() {
    return Events.empty();
}

void SetClockTime(int hour, int minute, int second) {
    Now = TimeOfDay{hour, minute, second, 0};
}
TimeOfDay FakeNow() {
    return Now;
}
int64_t SleptMs() {
    return Slept;
}

ScratchFolder::ScratchFolder() {
    char buf[4096];
    Previous = getcwd(buf, sizeof buf) ? buf : ".";
    char templ[] = "/tmp/tarnwick-test-XXXXXX";
    Folder = mkdtemp(templ);
    if (chdir(Folder.c_str()) != 0) std::perror("chdir");
}

ScratchFolder::~ScratchFolder() {
    if (chdir(Previous.c_str()) != 0) std::perror("chdir");
    std::error_code ec;
    std::filesystem::remove_all(Folder, ec);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Folder + "/" + name, std::ios::binary) << bytes;
}

std::string ScratchFolder::Read(const std::string& name) const {
    std::ifstream in(Folder + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
    return std::filesystem::exists(Folder + "/" + name);
}

std::string ScreenRowText(int row) {
    std::string text;
    for (int c = 1; c <= ScreenColumns; ++c) text.push_back(char(ScreenCellAt(c, row).Char));
    return text;
}

uint8_t ScreenAttrAt(int column, int row) {
    return ScreenCellAt(column, row).Attr;
}
