#include "setup/configrecord.h"

#include <string>

#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/runerror.h"

const uint16_t LockedRates[LockedRateCount] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400};

uint16_t LockedSpeedRate(uint8_t stored) {
    if (stored >= 1 && stored <= LockedRateCount) return LockedRates[stored - 1];
    for (uint16_t rate : LockedRates)
        if (rate > 255 && uint8_t(rate) == stored && stored != 0) return rate;
    return stored;
}

uint8_t LockedSpeedByte(long typedRate) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < LockedRateCount; ++i) {
        long d =
            typedRate > LockedRates[i] ? typedRate - LockedRates[i] : LockedRates[i] - typedRate;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return uint8_t(best + 1);
}

void ReadConfigRecord(ConfigRecord* out) {
    std::string path;
    int err = ResolveDosPath(ConfigFileName, &path);
    int fd = -1;
    if (!err) err = DosOpenReadWrite(path, &fd);
    if (err) RunTimeError(err, "opening", ConfigFileName);
    err = DosReadExact(fd, out, ConfigRecordSize);
    if (err) {
        DosClose(fd);
        RunTimeError(err, "reading", ConfigFileName);
    }
    err = DosClose(fd);
    if (err) RunTimeError(err, "closing", ConfigFileName);
}

void WriteConfigRecord(const ConfigRecord& record) {
    std::string path;
    int err = ResolveDosPath(ConfigFileName, &path);
    DosFolderLock lock;
    if (!err) err = DosLockFolderOf(path, &lock);
    if (err) RunTimeError(err, "locking the folder of", ConfigFileName);
    // A folder where no new file can be made, with the file itself
    // writable: the record is rewritten where it is, as it always was.
    err = DosCanReplace(path) ? DosReplaceFile(path, &record, ConfigRecordSize)
                              : DosRewriteInPlace(path, &record, ConfigRecordSize);
    DosUnlock(lock);
    if (err) RunTimeError(err, "writing", ConfigFileName);
}
