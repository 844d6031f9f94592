#include "door/modes.h"
#include "door/options.h"

#include "support/render.h"

std::string DoorUsage() {
    std::string forms = MessageFormatNames(false), fileForms = MessageFormatNames(true);
    // Each mode's synopsis line and its lines among the options, from its row.
    std::string synopsis, modeLines;
    int count = 0;
    const DoorModeRow* modes = DoorModeRows(&count);
    for (int m = 0; m < count; ++m) {
        if (*modes[m].Synopsis) synopsis += std::string(modes[m].Synopsis) + "\n";
        std::string help = modes[m].Help;
        const std::string marker = "{file-forms}";
        if (size_t at = help.find(marker); at != std::string::npos)
            help.replace(at, marker.size(), fileForms);
        modeLines += help;
    }
    return synopsis +
           "A message for the next caller: shows MLOGON.ASC, asks the caller to leave a\n"
           "message and saves it where the BBS shows it to the next caller.\n"
           "\n"
           "DROPFILE is a DOOR.SYS, DOOR32.SYS or DORINFOn.DEF, or a folder that holds\n"
           "one (DOOR32.SYS first, then DOOR.SYS, DORINFO1.DEF, the lowest DORINFOn.DEF);\n"
           "without it, DOOR.SYS in the working folder.\n"
           "\n"
           "  --home DIR              the door's folder, with TARNWICK.CFG, MLOGON.ASC,\n"
           "                          RECALL.DAT, TARNWICK.LOG and archive/ (default: the\n"
           "                          working folder)\n"
           "  --line SPEC             the caller's line: stdio, fd:N, telnet:N,\n"
           "                          telnet-passive:N, tcp:HOST:PORT or a device path;\n"
           "                          wins over DOOR32.SYS and TARNWICK_COM<n>, and makes\n"
           "                          the call remote whatever the drop file says\n"
           "  --console SPEC          the sysop's screen: a terminal device, unix:PATH or\n"
           "                          none (as TARNWICK_CONSOLE)\n"
           "  --encoding cp437|utf8   what the caller's terminal speaks (default cp437);\n"
           "                          utf8 translates output and decodes typed text\n"
           "  --input cp437|utf8      what the caller types, where the board converts the\n"
           "                          door's output itself (utf8 also with --encoding utf8)\n"
           "  --clear ff|ansi         the caller's screen cleared by a form feed (default)\n"
           "                          or ESC[H ESC[2J (also with --encoding utf8)\n"
           "  --idle MINUTES          end the call after MINUTES without a key from the\n"
           "                          caller, with a warning a minute before (default 0:\n"
           "                          never)\n"
           "  --language FILE         the caller's screens in the texts of FILE, a language\n"
           "                          file (name = \"text\" lines, as --texts writes)\n"
           "  --log FILE|none         the call log (default TARNWICK.LOG in --home)\n"
           "  --keep N                how many saved messages archive/ keeps (default 100)\n"
           "  --publish FORMAT:PATH   write the message to PATH after every save, removal\n"
           "                          and restore, up to 8 times; FORMAT one of\n"
           "                          " +
           forms +
           "\n"
           "  --feed-id TAG           the id of the atom feed (a tag: URI)\n"
           "  --feed-url URL          where readers find the feed (its link rel=self)\n"
           "  --page-url URL          where readers find the page (the feed's alternate)\n"
           "  --hold                  keep each caller's message for the sysop, who shows\n"
           "                          it with --approve or takes it down with --reject\n"
           "  --filter FILE           a word list: a message that holds one of its words\n"
           "                          or phrases waits for the sysop, as with --hold\n"
           "  --limit HOURS           a caller who left a message less than HOURS ago is\n"
           "                          not asked, but told when (default 0: no limit)\n"
           "  --notify COMMAND        run COMMAND (its words split as TARNWICK_OPTIONS's)\n"
           "                          after every change, the message's JSON on its\n"
           "                          input, TARNWICK_CHANGE and TARNWICK_ID set\n"
           "  --notify-seconds N      end the notify command after N seconds (default 30)\n"
           "  --minutes-at-least N    the least minutes a call gets, whatever the drop\n"
           "                          file says (a board that gives a first call none)\n" +
           modeLines +
           "  --help                  this text\n"
           "  --version               the program's version\n"
           "\n"
           "The options the same for every node (--idle, --encoding, --input, --clear,\n"
           "--log, --keep, --publish, --feed-id, --feed-url, --page-url, --minutes-at-least,\n"
           "--hold, --filter, --limit, --notify, --notify-seconds, --language) may stand in\n"
           "TARNWICK.INI in the door's folder, as name = value lines; TARNWICK_OPTIONS\n"
           "holds options put in front of the command line's words.\n"
           "\n"
           "Exit codes: 0 ordinary end, 1 the caller's line or the command line cannot be\n"
           "used, 3 the sysop ended the call, 10 carrier lost, time used up or idle too\n"
           "long; a failed file operation ends with its DOS error number.\n";
}
