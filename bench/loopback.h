// A connected pair of TCP sockets over the loopback interface, for the
// benchmarks that put the caller at the far end of a socket.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// client: the end given to the door (or written to); server: the caller's end.
inline void LoopbackPair(int* client, int* server) {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    listen(listener, 1);
    *client = socket(AF_INET, SOCK_STREAM, 0);
    connect(*client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    *server = accept(listener, nullptr, nullptr);
    close(listener);
}
