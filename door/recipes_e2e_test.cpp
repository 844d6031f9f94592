// The ways a Linux BBS starts a native door that the other end-to-end tests do
// not already try: a door that connects to the BBS (tcp:), and a one-door
// board where socat starts the door per connection through the wrapper script.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/e2e.h"

namespace {

const std::string Question = "Do you want to leave a message to the next caller? :";

int Listener(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    listen(fd, 4);
    *port = ntohs(addr.sin_port);
    return fd;
}

// Reads a socket as the caller's terminal would, until text has come (5 s at most).
bool ReadUntil(int fd, std::string& got, const std::string& text) {
    for (int i = 0; i < 500 && got.find(text) == std::string::npos; ++i) {
        pollfd p = {fd, POLLIN, 0};
        char buf[4096];
        if (poll(&p, 1, 10) > 0) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, size_t(n));
        }
    }
    return got.find(text) != std::string::npos;
}

int AcceptWithin(int listener, int ms) {
    pollfd p = {listener, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

TEST(RecipesE2E, ADoorThatConnectsToTheBbs) {
    TempDir dir;
    dir.Write("door.sys", MakeDoorSys("COM1:", 38400, "Sam", 30, "GR", "\n"));
    dir.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
    dir.Write("MLOGON.ASC", "%CLSHello over TCP\r\n");
    int port = 0;
    int listener = Listener(&port);
    ASSERT_GE(listener, 0);
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Env = {"TARNWICK_COM1=tcp:127.0.0.1:" + std::to_string(port)};
    DoorRun door(dir.Path(), options);
    int conn = AcceptWithin(listener, 5000);
    close(listener);
    ASSERT_GE(conn, 0) << door.Stderr;
    // The BBS's end of the connection.
    std::string got;
    auto until = [&](const std::string& text) { return ReadUntil(conn, got, text); };
    ASSERT_TRUE(until("Press a key")) << got;
    EXPECT_NE(got.find("Hello over TCP"), std::string::npos);
    ASSERT_EQ(write(conn, "k", 1), 1);
    ASSERT_TRUE(until("next caller? :"));
    ASSERT_EQ(write(conn, "n", 1), 1);
    EXPECT_EQ(door.WaitExit(), 0);
    close(conn);
}

TEST(RecipesE2E, AOneDoorBoardUnderSocat) {
    if (access("/usr/bin/socat", X_OK) != 0) GTEST_SKIP() << "socat is not installed";
    TempDir home, nodes;
    home.Write("TARNWICK.CFG", MakeConfig("One Door BBS", "HELLO3.BBS"));
    home.Write("MLOGON.ASC", "%CLSWelcome to a one-door board\r\n");
    int port = 0;
    int probe = Listener(&port);
    close(probe);
    RunOptions options;
    options.CallerLine = false;
    options.SysopConsole = false;
    options.Command = {"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                       "SYSTEM:exec " + SourcePath("examples/tarnwick-node.sh") + " \"$(mktemp -d " + nodes.Path() +
                           "/node-XXXXXX)\" telnet"};
    options.Env = {"TARNWICK=" + BinaryPath("tarnwick"), "TARNWICK_HOME=" + home.Path()};
    DoorRun socat(home.Path(), options);
    for (int call = 0; call < 2; ++call) {
        int conn = -1;
        for (int i = 0; i < 100 && conn < 0; ++i) {
            conn = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr = {};
            addr.sin_family = AF_INET;
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            addr.sin_port = htons(uint16_t(port));
            if (connect(conn, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
                close(conn);
                conn = -1;
                usleep(20000);
            }
        }
        ASSERT_GE(conn, 0) << socat.Stderr;
        std::string got;
        auto until = [&](const std::string& text) { return ReadUntil(conn, got, text); };
        ASSERT_TRUE(until("Press a key")) << got << socat.Stderr;
        EXPECT_NE(got.find("\xff\xfb\x01"), std::string::npos) << "the door speaks telnet: WILL ECHO";
        EXPECT_NE(got.find("Welcome to a one-door board"), std::string::npos);
        ASSERT_EQ(write(conn, "k", 1), 1);
        ASSERT_TRUE(until(Question));
        ASSERT_EQ(write(conn, "n", 1), 1);
        // The door ends after its closing pause and the connection closes.
        char c;
        pollfd p = {conn, POLLIN, 0};
        bool closed = false;
        for (int i = 0; i < 60 && !closed; ++i)
            if (poll(&p, 1, 100) > 0 && read(conn, &c, 1) <= 0) closed = true;
        EXPECT_TRUE(closed) << "call " << call;
        close(conn);
    }
    int made = 0;
    for (auto& e : std::filesystem::directory_iterator(nodes.Path())) made += e.is_directory();
    EXPECT_EQ(made, 2) << "a fresh node folder for each call";
}

}  // namespace
