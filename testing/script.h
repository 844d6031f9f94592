// The script form of the console and ANSI interpreter tests. A file holds
// cases; each case starts from a fresh screen and interpreter:
//
//   case ESC [ 2 J clears the window
//   window 1 2 80 24          SetWindow
//   move 5 5                  MoveCursor (window-relative)
//   colour 14 1               SetForeground, SetBackground
//   push "\e[2J"              bytes through AnsiInterpret, results to WriteConsole
//   write "text\r\n"          straight to WriteConsole
//   clear / eol               ClearWindow / ClearToRowEnd
//   ?cursor 1 1               window-relative cursor
//   ?row 2 "text"             screen row, trailing blanks ignored
//   ?cell 5 2 "x" 0x0F        screen cell: character and attribute
//   ?attr 0x0F                TextAttribute
//   ?result "\e[1;1R"         what the last push returned, apart from its plain text
//   ?state text               text, escape or sequence
//   ?beeps 1
//
// Strings take \e \r \n \b \a \f \\ \" and \xNN escapes.
#pragma once

#include <string>
#include <vector>

struct ScriptFailure {
    std::string Case;
    int LineNumber;
    std::string Message;
};

// Runs every case of the file; returns the failures and the number of cases.
std::vector<ScriptFailure> RunScriptFile(const std::string& path, int* cases);
