#include "door/doorsettings.h"

namespace {

DoorSettings Settings;

}  // namespace

DoorSettings& Door() {
    return Settings;
}

void DoorSettingsReset() {
    Settings = DoorSettings{};
}
