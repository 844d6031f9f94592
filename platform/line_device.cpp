// A serial port, USB modem or pseudo-terminal: the one place that decides a
// line's termios (platform/termsettings applies them and puts the device's
// own settings back at exit). Opened without waiting for carrier and set raw; the door's
// SetLine becomes speed and framing; carrier is DCD where the device reports
// modem lines, otherwise "the other side has not hung up".
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/line.h"
#include "platform/line_termios.h"
#include "platform/termsettings.h"

namespace {

speed_t SpeedConstant(unsigned speed) {
    switch (speed) {
        case 110: return B110;
        case 300: return B300;
        case 600: return B600;
        case 1200: return B1200;
        case 2400: return B2400;
        case 4800: return B4800;
        case 9600: return B9600;
        case 19200: return B19200;
        case 38400: return B38400;
        case 57600: return B57600;
        case 115200: return B115200;
        default: return B0;
    }
}

}  // namespace

void StageLineSettings(termios* tio, unsigned speed, int dataBits, char parity, int stopBits) {
    speed_t constant = SpeedConstant(speed);
    if (constant != B0) {
        cfsetispeed(tio, constant);
        cfsetospeed(tio, constant);
    }
    tio->c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
    switch (dataBits) {
        case 5: tio->c_cflag |= CS5; break;
        case 6: tio->c_cflag |= CS6; break;
        case 7: tio->c_cflag |= CS7; break;
        default: tio->c_cflag |= CS8; break;
    }
    if (parity == 'E' || parity == 'e') tio->c_cflag |= PARENB;
    if (parity == 'O' || parity == 'o') tio->c_cflag |= PARENB | PARODD;
    if (stopBits == 2) tio->c_cflag |= CSTOPB;
}

namespace {

class DeviceLine : public LineDriver {
public:
    explicit DeviceLine(int fd) : LineDriver(fd, fd) {
        TermSettingsSetRaw(fd, TCSANOW, CREAD | CLOCAL);
        int lines = 0;
        HasModemLines = ioctl(fd, TIOCMGET, &lines) == 0;
    }
    ~DeviceLine() override {
        Flush();
        TermSettingsRestore(InFd);
        close(InFd);
    }

    // Staged and applied together, as one tcsetattr.
    void SetLine(unsigned speed, int dataBits, char parity, int stopBits) override {
        termios tio;
        if (tcgetattr(InFd, &tio) != 0) return;
        StageLineSettings(&tio, speed, dataBits, parity, stopBits);
        TermSettingsApply(InFd, tio, TCSADRAIN);
    }

protected:
    bool ModemCarrier() override {
        if (!HasModemLines) return true;
        int lines = 0;
        if (ioctl(InFd, TIOCMGET, &lines) != 0) return false;
        return (lines & TIOCM_CD) != 0;
    }
    void DiscardPending() override { tcflush(InFd, TCIFLUSH); }

private:
    bool HasModemLines = false;
};

}  // namespace

std::unique_ptr<LineDriver> OpenDeviceLine(const char* path) {
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    if (!isatty(fd)) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<DeviceLine>(fd);
}
