#include "door/editlines.h"

#include <cstdio>

#include "console/console.h"
#include "door/texts.h"
#include "kit/output.h"
#include "support/colourstr.h"

namespace {

EditorState State;

void Spaces(int n) {
    PrintString(Repeat(' ', n).View());
}

// A text that fills its box: padded with spaces to the box's width.
void BoxedText(TextName name) {
    std::string_view text = Text(name);
    PrintString(text);
    Spaces(TextRowOf(name).Limit - TextWidth(TextRowOf(name), text));
}

}  // namespace

EditorState& Editor() {
    return State;
}

String255& MessageLine(int n) {
    return MessageLine(State, n);
}

void EditorReset() {
    State = EditorState{};
}

void KeyHandled() {
    State.EditState = KeyUsed;
}

void LeaveEditor() {
    State.EditState = Leave;
}

void FinishMessage(const char* mark) {
    // The mark goes on LastLine, or below it when the line being typed holds
    // text. That line may be past LastLine, which the step updates last; and
    // the mark never goes over a line of text but line 100, which only holds
    // what the wrap carried past the end.
    if (State.CurrentLine > State.LastLine) State.LastLine = State.CurrentLine;
    bool below = !MessageLine(State.CurrentLine).Empty() || !MessageLine(State.LastLine).Empty();
    if (below && State.LastLine < MessageLineCount) ++State.LastLine;
    MessageLine(State.LastLine) = mark;
    State.MessageFinished = true;
}

void EditorHeader() {
    Colour(9);
    Spaces(17);
    PrintString("\xDA");
    PrintString(Repeat('\xC4', 45).View());
    PrintString("\xBF\r\n");
    Spaces(17);
    PrintString("\xB3 ");
    Colour(15);
    BoxedText(TextName::EditorTitle);
    Colour(9);
    PrintString("\xB3\r\n");
    Spaces(17);
    PrintString("\xC0");
    PrintString(Repeat('\xC4', 45).View());
    PrintString("\xD9\r\n");
    PrintString("\r\n");
    Colour(5);
    PrintString(" \xD5");
    PrintString(Repeat('\xCD', 76).View());
    PrintString("\xB8\r\n");
    PrintString(" \xB3 ");
    Colour(14);
    BoxedText(TextName::EditorHelpFirst);
    Colour(5);
    PrintString("\xB3\n\r");
    PrintString(" \xB3 ");
    Colour(14);
    BoxedText(TextName::EditorHelpSecond);
    Colour(5);
    PrintString("\xB3\r\n");
    PrintString(" \xB3");
    Spaces(76);
    PrintString("\xB3\r\n");
    PrintString(" \xD4\xCD\xCD");
    for (int i = 0; i < 9; ++i) {
        Colour(9);
        PrintString("\xD8");
        if (i < 8) {
            Colour(5);
            PrintString(Repeat('\xCD', 8).View());
        }
    }
    Colour(5);
    PrintString("\xCD\xBE\n\r\n");
    Colour(15);
}

void LinePrompt(int n) {
    char number[8];
    std::snprintf(number, sizeof number, "%02d", n);
    Colour(9);
    PrintString(number);
    Colour(14);
    PrintString(": ");
    Colour(15);
}

void RedrawEditor() {
    Colour(15);
    ClearScreen();
    EditorHeader();
    for (int i = 1; i < State.CurrentLine; ++i) {
        LinePrompt(i);
        PrintString(MessageLine(i).View());
        PrintString("\r\n");
    }
}

void ShowCurrentLine() {
    LinePrompt(State.CurrentLine);
    PrintString(MessageLine(State.CurrentLine).View());
}

void EraseToLineStart() {
    do {
        PrintString("\b \b");
    } while (CursorColumn() != 1);
}
