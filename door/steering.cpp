#include "door/steering.h"

#include "door/doorini.h"
#include "platform/dosfile.h"
#include "setup/configrecord.h"

namespace {

std::string EveryoneWrites(const std::string& what, const std::string& path, bool folder) {
    std::string shown = DosAbsolutePath(path);
    return what + " " + shown + " is writable by every user" + (folder ? " and not sticky" : "") +
           ", so anyone could steer the door with it (chmod o-w " + shown + ")";
}

// A file of the folder by its DOS name, as the door would open it.
std::string InFolder(const std::string& folder, const char* name) {
    std::string path;
    ResolveDosPath(folder + "/" + name, &path);
    return path;
}

}  // namespace

std::string SteeringRefusal(const std::string& folder) {
    if (DosWritersOf(folder).Everyone) return EveryoneWrites("the door's folder", folder, true);
    for (const char* name : {ConfigFileName, DoorIniName}) {
        std::string path = InFolder(folder, name);
        if (DosWritersOf(path).Everyone) return EveryoneWrites(name, path, false);
    }
    return {};
}

bool SteeringFileTrusted(const std::string& path, std::string* why) {
    if (!DosWritersOf(path).Everyone) return true;
    *why = EveryoneWrites("the language file", path, false);
    return false;
}

std::vector<std::string> SteeringWarnings(const std::string& path) {
    std::vector<std::string> out;
    DosWriters w = DosWritersOf(path);
    std::string shown = DosAbsolutePath(path);
    if (!w.Exists) return out;
    if (w.Group)
        out.push_back(
            shown + " is writable by its group; only the sysop should steer the door (chmod g-w " +
            shown + ")");
    if (w.OtherOwner)
        out.push_back(
            shown + " belongs to user " + std::to_string(w.Owner) +
            ", neither the door's user nor root, who can change it (chown it to the door's user)");
    return out;
}
