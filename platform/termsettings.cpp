#include "platform/termsettings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/halt.h"

namespace {

struct SavedTerminal {
    int Fd = -1;
    termios Settings = {};
    const char* ResetText = nullptr;
};

struct SavedFlags {
    int Fd = -1;
    int Flags = 0;
};

struct TermSettingsState {
    SavedTerminal Saved[MaxTerminalSettings];
    SavedFlags Flags[MaxTerminalSettings];
};
TermSettingsState State;

SavedTerminal* Find(int fd) {
    for (auto& s : State.Saved)
        if (s.Fd == fd && fd >= 0) return &s;
    return nullptr;
}

void RestoreOne(SavedTerminal& s, bool fatal, bool drain = true) {
    if (s.Fd < 0) return;
    if (fatal && s.ResetText) {
        ssize_t ignored = write(s.Fd, s.ResetText, strlen(s.ResetText));
        (void)ignored;
    }
    tcsetattr(s.Fd, fatal || !drain ? TCSANOW : TCSADRAIN, &s.Settings);
    s.Fd = -1;
}

void RestoreFlags(SavedFlags& f) {
    if (f.Fd < 0) return;
    fcntl(f.Fd, F_SETFL, f.Flags);
    f.Fd = -1;
}

void RestoreAllAtHalt() {
    TermSettingsRestoreAll();
}

void RestoreAllAfterFatalSignal() {
    for (auto& f : State.Flags) RestoreFlags(f);
    for (auto& s : State.Saved) RestoreOne(s, true);
}

void Register() {
    AtHalt(RestoreAllAtHalt);
    SetEmergencyRestore(RestoreAllAfterFatalSignal);
}

}  // namespace

bool TermSettingsSave(int fd, const char* resetText) {
    if (Find(fd)) return true;
    termios now;
    if (fd < 0 || tcgetattr(fd, &now) != 0) return false;
    for (auto& s : State.Saved) {
        if (s.Fd >= 0) continue;
        s.Settings = now;
        s.ResetText = resetText;
        s.Fd = fd;  // last, so that a signal never sees a half-made record
        Register();
        return true;
    }
    return false;
}

bool TermSettingsSetRaw(int fd, int when, tcflag_t extraCflag) {
    termios raw;
    if (tcgetattr(fd, &raw) != 0 || !TermSettingsSave(fd)) return false;
    cfmakeraw(&raw);
    raw.c_cflag |= extraCflag;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return TermSettingsApply(fd, raw, when);
}

bool TermSettingsApply(int fd, const termios& settings, int when) {
    if (!Find(fd)) return false;
    return tcsetattr(fd, when, &settings) == 0;
}

void TermSettingsRestore(int fd, bool drain) {
    if (SavedTerminal* s = Find(fd)) RestoreOne(*s, false, drain);
}

void TermSettingsRestoreAll() {
    for (auto& f : State.Flags) RestoreFlags(f);
    for (auto& s : State.Saved) RestoreOne(s, false);
}

bool TermSettingsSaveFlags(int fd) {
    for (auto& f : State.Flags)
        if (f.Fd == fd && fd >= 0) return true;
    int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    for (auto& f : State.Flags) {
        if (f.Fd >= 0) continue;
        f.Flags = flags;
        f.Fd = fd;
        Register();
        return true;
    }
    return false;
}

void TermSettingsRestoreFlags(int fd) {
    for (auto& f : State.Flags)
        if (f.Fd == fd && fd >= 0) RestoreFlags(f);
}

void TermSettingsForget(int fd) {
    if (SavedTerminal* s = Find(fd)) s->Fd = -1;
}

void TermSettingsReset() {
    State = TermSettingsState{};
}
