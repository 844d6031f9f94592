// libansilove, opened the first time a picture is drawn. Linked into the
// program it would load some fifty libraries (libgd and the image formats
// under it) into the start-up of every call, which draws no picture at all.
#pragma once

#include <ansilove.h>

#include <string>

struct AnsiloveCalls {
    int (*Init)(ansilove_ctx*, ansilove_options*);
    char* (*Error)(ansilove_ctx*);
    int (*Ansi)(ansilove_ctx*, ansilove_options*);
    int (*Clean)(ansilove_ctx*);
};

// The library's calls, or nullptr with the reason in *error when it cannot
// be opened (it is not installed).
const AnsiloveCalls* OpenAnsilove(std::string* error);
