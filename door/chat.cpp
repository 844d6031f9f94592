#include "door/chat.h"

#include "console/console.h"
#include "door/editlines.h"
#include "door/statusbar.h"
#include "door/texts.h"
#include "kit/fossil.h"
#include "kit/keys.h"
#include "kit/output.h"

namespace {

constexpr uint8_t ChatEnd = 1;  // CTRL-A

struct ChatState {
    bool SomeoneTyped = false;
    bool CallerTyped = false;  // kept from one chat to the next
};
ChatState State;

void SendChatKey(uint8_t key) {
    if (key == 13) OutChar(10);
    if (key == 8) PrintString("\b ");
    if (key != ChatEnd) OutChar(key);
}

}  // namespace

void ChatReset() {
    State = ChatState{};
}

void SysopChat() {
    DrawBanner(ChatBannerLine().View());
    SetColour(15, 0);
    State.SomeoneTyped = false;
    PrintString("\n\r\n");
    PrintString(Text(TextName::ChatStart));
    PrintString("\n\r\n");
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
    IdleKeySeen();  // the sysop was with the caller: the idle count starts again
    RedrawEditor();
    ShowCurrentLine();
    KeyHandled();
    DrawBanner(BannerLine().View());
    SetColour(15, 0);
}
