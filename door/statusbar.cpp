#include "door/statusbar.h"

#include <cstdio>

#include "console/console.h"
#include "kit/settings.h"
#include "support/doorsys.h"

namespace {

constexpr int StatusPadding = 21;
constexpr int BarWidth = 79;  // a one-row window must never be written in its last column

String255 PadTo(String255 text, int width) {
    while (text.Size() < width) text.Append(' ');
    return text;
}

// The title, and the keys that work now from the given column on.
String255 TitleBar(int keysColumn, std::string_view keys) {
    String255 line(" ");
    line.Append(ProgramTitle);
    line.Append(BannerCredit);
    line = PadTo(line, keysColumn);
    line.Append(keys);
    return line;
}

// Leaves the bar's colours (dark grey on light grey) set and the one-row
// window in place: the caller sets the work window again.
void DrawBar(int row, std::string_view text) {
    SetWindow(1, row, ScreenColumns, row);
    SetBackground(7);
    SetForeground(8);
    ClearWindow();
    WriteConsole(text);
}

}  // namespace

String255 BannerLine() {
    return TitleBar(53, "ALT-C = CHAT  ALT-P = PUNT");
}

String255 ChatBannerLine() {
    return TitleBar(65, "CTRL-A = ABORT");
}

String255 StatusLine() {
    String255 line(" USER: ");
    line.Append(Door().StatusText.View());
    line.Append(" TL = ");
    line.Append(Door().TimeLeftText.View());
    // Minutes of four or five digits would run into the last column and
    // scroll the one-row window blank: the padding gives way instead.
    int excess = line.Size() - BarWidth;
    if (excess > 0) {
        String255 fitted(line.View().substr(0, 7 + 30 + 12 + StatusPadding - excess));
        fitted.Append(" TL = ");
        fitted.Append(Door().TimeLeftText.View());
        line = fitted;
    }
    return line;
}

void BuildStatusText() {
    DropFileInfo& drop = DropInfo();
    char speed[16];
    if (Kit().ComPort == 0)
        std::snprintf(speed, sizeof speed, "LOCAL");
    else
        std::snprintf(speed, sizeof speed, drop.BaudRate < 10000 ? "%u " : "%u",
                      unsigned(drop.BaudRate));
    String255 name(drop.UserName.View());
    if (name.Size() > MaxAuthorLength) {
        name.Truncate(MaxAuthorLength);
        drop.UserName.Assign(name.View());
    }
    name = PadTo(name, MaxAuthorLength);
    Door().StatusText = name;
    Door().StatusText.Append(" BAUD: ");
    Door().StatusText.Append(speed);
    for (int i = 0; i < StatusPadding; ++i) Door().StatusText.Append(' ');
}

void DrawStatusBars() {
    int column = CursorColumn(), row = CursorRow();
    DrawBar(1, BannerLine().View());
    DrawBar(ScreenRows, StatusLine().View());
    SetBackground(0);
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    SetForeground(15);
    MoveCursor(column, row);
}

void DrawBanner(std::string_view text) {
    int column = CursorColumn(), row = CursorRow();
    DrawBar(1, text);
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    MoveCursor(column, row);
}
