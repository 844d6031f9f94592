// The sysop's screen attached over the console socket, in process: a sysop
// whose side takes nothing never holds up the program, and one who takes
// nothing for a long while is let go.
#include "console/console.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kit/kit.h"
#include "platform/halt.h"
#include "platform/wait.h"
#include "testing/fakes.h"

namespace {

int Connect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A whole screen of new text, drawn: a few kilobytes for the sysop each time.
void NewScreen(int n) {
    SetWindow(1, 1, ScreenColumns, ScreenRows);
    MoveCursor(1, 1);
    for (int row = 1; row <= ScreenRows; ++row) {
        SetForeground(row % 16);
        std::string text;
        for (int c = 0; c < 79; ++c) text.push_back(char('A' + (n + row + c) % 26));
        MoveCursor(1, row);
        WriteConsole(text);
    }
    ConsoleFlush();
}

TEST(ConsoleSocket, ASysopWhoTakesNothingHoldsNothingUpAndIsLetGo) {
    InstallFakes();
    ScratchFolder folder;
    std::string path = folder.Path() + "/console.sock";
    ConsoleStart(ConsoleTarget{ConsoleTarget::Socket, path.c_str()});
    int sysop = Connect(path);
    ASSERT_GE(sysop, 0);
    ConsolePump();
    ASSERT_TRUE(ConsoleHasScreen());
    // The sysop reads nothing: screens go on being drawn, none of them waits.
    for (int n = 0; n < 400; ++n) NewScreen(n);
    EXPECT_TRUE(ConsoleHasScreen()) << "a while of nothing taken is no leaving";
    // A minute on, still nothing taken: let go, as if the sysop had left.
    WaitMs(ConsoleStuckLimitMs + 1000);
    NewScreen(401);
    EXPECT_FALSE(ConsoleHasScreen());
    ConsoleStop();
    close(sysop);
    SetIoWaitHook(nullptr);
    SetClockOps(nullptr);
    SetHaltHook(nullptr);
}

}  // namespace
