#include "platform/termsettings.h"

#include <unistd.h>

#include <cstring>

#include "platform/halt.h"

namespace {

struct SavedTerminal {
    int Fd = -1;
    termios Settings = {};
    const char* ResetText = nullptr;
};

struct TermSettingsState {
    SavedTerminal Saved[MaxTerminalSettings];
};
TermSettingsState State;

SavedTerminal* Find(int fd) {
    for (auto& s : State.Saved)
        if (s.Fd == fd && fd >= 0) return &s;
    return nullptr;
}

void RestoreOne(SavedTerminal& s, bool fatal) {
    if (s.Fd < 0) return;
    if (fatal && s.ResetText) {
        ssize_t ignored = write(s.Fd, s.ResetText, strlen(s.ResetText));
        (void)ignored;
    }
    tcsetattr(s.Fd, fatal ? TCSANOW : TCSADRAIN, &s.Settings);
    s.Fd = -1;
}

void RestoreAllAtHalt() { TermSettingsRestoreAll(); }

void RestoreAllAfterFatalSignal() {
    for (auto& s : State.Saved) RestoreOne(s, true);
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
        AtHalt(RestoreAllAtHalt);
        SetEmergencyRestore(RestoreAllAfterFatalSignal);
        return true;
    }
    return false;
}

bool TermSettingsApply(int fd, const termios& settings, int when) {
    if (!Find(fd)) return false;
    return tcsetattr(fd, when, &settings) == 0;
}

void TermSettingsRestore(int fd) {
    if (SavedTerminal* s = Find(fd)) RestoreOne(*s, false);
}

void TermSettingsRestoreAll() {
    for (auto& s : State.Saved) RestoreOne(s, false);
}

void TermSettingsForget(int fd) {
    if (SavedTerminal* s = Find(fd)) s->Fd = -1;
}

void TermSettingsReset() { State = TermSettingsState{}; }
