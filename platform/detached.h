// A program started and left to run on its own, for the sysop's hooks: the
// door does not wait for it, and neither does the board. It runs in a
// session of its own, with no terminal and no descriptor of the door's but
// its standard input (given bytes) and standard output (/dev/null). A small
// watcher, the program's parent, waits for it: one that outlives its time
// is ended (SIGTERM to its process group, SIGKILL two seconds later), and
// whatever went wrong, it could not be started, it failed or it was ended,
// the watcher tells through the trouble function, in its own process.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DetachedCommand {
    // The program, found through PATH where it has no slash, and its
    // arguments; never read by a shell.
    std::vector<std::string> Words;
    std::string Input;                     // its standard input
    std::vector<std::string> Environment;  // NAME=value, put over the door's
    int Seconds = 30;                      // how long it may run
};

// What went wrong, in words for the log, and the program's exit status as
// a shell gives it (128 + N for signal N; 127 where it could not be
// started). Called in the watcher, which ends when it returns: it must not
// end the program itself.
using DetachedTrouble = std::function<void(int status, const std::string& why)>;

// False, with *why, where the watcher could not be started; the door has
// then started nothing.
bool StartDetached(const DetachedCommand& command, DetachedTrouble trouble, std::string* why);
