// The sysop's console from anywhere: the door listens on a Unix socket, created
// owner-only and removed at exit, and one sysop at a time attaches to it (with
// socat or any client that passes a terminal's bytes both ways). The door never
// waits for an attachment.
#pragma once

// Starts listening; false (after one line on standard error) when the path
// cannot be used, for example because another door listens there.
bool ConsoleSocketListen(const char* path);
int ConsoleSocketListenFd();  // -1 when not listening
// A sysop knocking, without blocking: the connected descriptor, or -1.
int ConsoleSocketAccept();
// Turns away a second sysop with a line of explanation.
void ConsoleSocketRefuse(int fd);
void ConsoleSocketClose();  // stops listening and removes the socket
