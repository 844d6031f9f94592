// Sysop chat (ALT-C in the editor): both sides type into the work window, the
// sysop in magenta, the caller in yellow; CTRL-A at the local keyboard ends it.
#include "console/console.h"
#include "door/editor.h"
#include "door/run.h"
#include "kit/kit.h"

namespace {

constexpr uint8_t ChatEnd = 1;  // CTRL-A

struct ChatState {
    bool SomeoneTyped = false;
    bool CallerTyped = false;  // kept from one chat to the next
};
ChatState State;

void DrawBanner(std::string_view text) {
    int column = CursorColumn(), row = CursorRow();
    SetWindow(1, 1, ScreenColumns, 1);
    SetBackground(7);
    SetForeground(8);
    ClearWindow();
    WriteConsole(text);
    SetWindow(1, 2, ScreenColumns, ScreenRows - 1);
    MoveCursor(column, row);
}

void SendChatKey(uint8_t key) {
    if (key == 13) OutChar(10);
    if (key == 8) PrintString("\b ");
    if (key != ChatEnd) OutChar(key);
}

}  // namespace

void SysopChat() {
    DrawBanner(ChatBannerLine().View());
    SetColour(15, 0);
    State.SomeoneTyped = false;
    PrintString("\n\r\nThe SysOp puts you in chat mode...\n\r\n");
    uint8_t key = ' ';
    while (key != ChatEnd) {
        bool any = false;
        if (KeyWaiting()) {
            any = true;
            if (State.CallerTyped || !State.SomeoneTyped) SetColour(5, 0);
            State.SomeoneTyped = true;
            State.CallerTyped = false;
            key = ReadKey();
            if (key == 0) {
                // Arrows and function keys mean nothing in a chat.
                ReadKey();
                key = ' ';
            } else {
                SendChatKey(key);
            }
        }
        if (CharWaiting()) {
            any = true;
            if (!State.CallerTyped || !State.SomeoneTyped) SetColour(14, 0);
            State.SomeoneTyped = true;
            State.CallerTyped = true;
            key = ReceiveChar();
            SendChatKey(key);
            if (key == ChatEnd) key = 2;  // the caller cannot end the chat
        }
        if (!any) KitIdle(-1);
    }
    RedrawEditor();
    ShowCurrentLine();
    Editor().EditState = KeyUsed;
    DrawBanner(BannerLine().View());
    SetColour(15, 0);
}
