/*
 * Runs one command at the editor's prompt and, once the editor has returned, finishes the message
 * according to the mark found in its text. Save and Abort hand a mark to FinishMessage and then
 * leave the editor; EndOfMessage looks for that mark and prints the farewell of an aborted message
 * or stores a saved one. Redo leaves without giving a mark, and with no mark found EndOfMessage
 * does nothing. Both halves work on the state behind Editor() and the lines behind MessageLine.
 */
#include "door/commands.h"

#include <cstdio>

#include "console/console.h"
#include "door/doorsettings.h"
#include "door/editlines.h"
#include "door/messagefile.h"
#include "door/texts.h"
#include "kit/keys.h"
#include "kit/lineinput.h"
#include "kit/output.h"
#include "platform/decimal.h"
#include "records/calllog.h"
#include "support/colourstr.h"
#include "support/doorsys.h"

namespace {

void SendLetter(char letter) {
    char text[2] = {letter, 0};
    PrintString(text);
}

// The editor's commands, in the order of their keys (command-keys).
enum class EditorCommand : uint8_t { Save, Abort, Redo, Edit, Continue };

// Blocks until a key matches. The key is upper-cased before the comparison, so the letters must be
// upper case themselves, and the result can be compared with them directly. Other keys are dropped
// without an echo.
char WaitForOneOf(const char* letters) {
    for (;;) {
        char key = UpperCase(char(WaitKey()));
        for (const char* p = letters; *p; ++p)
            if (key == *p) return key;
    }
}

// The thanks and the return to the BBS, with the line ends each farewell has
// always had around them.
void Farewell(const char* before, const char* between, const char* after) {
    PrintString(before);
    PrintString(Text(TextName::Thanks));
    PrintString(between);
    TextParts returning = SplitText(TextRowOf(TextName::Returning), Text(TextName::Returning));
    PrintString(returning.Before);
    PrintString(Door().BbsName.View());
    PrintString(returning.After);
    PrintString(after);
}

void Save() {
    FinishMessage(SaveMark);
    PrintString("\n\n\r");
    Colour(8);
    PrintString(Text(TextName::AnonymousQuestion));
    // The question's keys: anonymous, then not.
    std::string keys = Keys(TextName::AnonymousKeys);
    char answer = WaitForOneOf(keys.c_str());
    Colour(15);
    SendLetter(answer);
    if (answer == keys[0]) {
        // This has to happen before EndOfMessage stores the message, which comes after the editor
        // has been left.
        DropInfo().UserName = "ANONYMOUS";
        Door().PostedAnonymously = true;
    }
    LeaveEditor();
    PrintString("\n\r\n");
    WaitMs(10);
    PrintString("\n\r");
    Colour(14);
    PrintString(Text(TextName::Saved));
    PrintString("\r\n");
    Colour(15);
    Farewell("\r\n", "\r\n\r\n", "\n\r");
}

void Abort() {
    FinishMessage(AbortMark);
    LeaveEditor();
}

// An empty or non-numeric text counts as 0, which is no line.
int ParseLineNumber(std::string_view text) {
    long n = 0;
    return ParseDecimal(text, MessageLineCount, &n) ? int(n) : 0;
}

void Edit() {
    const EditorState& ed = Editor();
    EraseToLineStart();
    Colour(8);
    PrintString(Text(TextName::LineNumberQuestion));
    String255 number = LineInput(2, 14, 1, "");
    int n = ParseLineNumber(number.View());
    Colour(15);
    // ParseLineNumber gives 0 for an empty or non-numeric text, so the lower bound refuses those
    // as well. With CurrentLine at 5, both 7 and an empty answer end here.
    if (n > ed.CurrentLine || n < 1) {
        PrintString(Text(TextName::NoSuchLine));
        WaitKeyEcho();
    } else {
        char prompt[8];
        std::snprintf(prompt, sizeof prompt, "%02d: ", n);
        PrintString(prompt);
        MessageLine(n) = LineInput(75, 14, 0, TrimRight(MessageLine(n).View()).View());
    }
    RedrawEditor();
}

bool MarkedWith(const char* mark) {
    int last = Editor().LastLine;
    if (MessageLine(last) == mark) return true;
    return last > 1 && PadOrCut(MessageLine(last - 1).View(), 5) == mark;
}

}  // namespace

void CommandPrompt() {
    const EditorState& ed = Editor();
    EraseToLineStart();
    Colour(15);
    PrintString(Text(TextName::CommandPrompt));
    Colour(5);
    // The commands' keys, in the order of EditorCommand.
    std::string keys = Keys(TextName::CommandKeys);
    char command = WaitForOneOf(keys.c_str());
    SendLetter(command);
    // The position of the key is the command: the second of the keys gives 1, which is Abort.
    // WaitForOneOf returns only letters from keys, so find succeeds.
    switch (EditorCommand(keys.find(command))) {
        case EditorCommand::Save: Save(); break;
        case EditorCommand::Abort: Abort(); break;
        case EditorCommand::Redo: LeaveEditor(); break;
        case EditorCommand::Edit: Edit(); break;
        case EditorCommand::Continue: break;
    }
    if (ed.EditState != Leave && ed.EditState != ForceCommand) {
        EraseToLineStart();
        ShowCurrentLine();
        KeyHandled();
    }
}

void EndOfMessage() {
    String255& last = MessageLine(Editor().LastLine);
    // MarkedWith compares the last line whole, so anything after its fifth character would hide a
    // mark. The reference makes the cut in the message itself.
    last.Truncate(5);
    if (MarkedWith(AbortMark)) {
        NoteCallOutcome(CallOutcome::Aborted);
        PrintString("\n\n\r");
        Colour(13);
        PrintString(Text(TextName::Aborted));
        PrintString("\r\n");
        Colour(15);
        Farewell("\n\r", "\n\n\r", "");
    } else if (MarkedWith(SaveMark)) {
        // After the save's texts: whether it waits for the sysop.
        ChangeOutcome saved = SaveMessage(Editor());
        if (saved == ChangeOutcome::Held || saved == ChangeOutcome::Full) {
            Colour(11);
            PrintString(Text(saved == ChangeOutcome::Held ? TextName::Held : TextName::HeldFull));
            PrintString("\r\n");
            Colour(15);
        }
    }
}
