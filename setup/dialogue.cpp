#include "setup/dialogue.h"

#include <cstdio>

#include "console/ansi.h"
#include "console/console.h"
#include "kit/kit.h"
#include "platform/exitcodes.h"
#include "platform/halt.h"
#include "platform/runerror.h"
#include "setup/configrecord.h"
#include "support/colourstr.h"
#include "support/number.h"

namespace {

constexpr int MaxNumberChars = 32;
constexpr int SpinnerPauseMs = 100;

void Write(int colour, std::string_view text) {
    SetForeground(colour);
    SetBackground(0);
    PrintString(text);
}

// A key from the keyboard, extended keys counting as NUL.
uint8_t ReadOneKey() {
    uint8_t key = ReadKey();
    if (key == 0) ReadKey();
    return key;
}

int DigitValue(uint8_t key) {
    return key >= '0' && key <= '9' ? key - '0' : 0;
}

void Pause() {
    MoveCursor(1, 15);
    WriteConsole("\n\n\n\n\n\n");
    Write(14, "Paused");
    Write(5, " \xC4 ");
    Write(11, "Press a key ");
    // The keyboard is looked at once a cycle, so a cycle always completes.
    do {
        Write(15, "\xC4  ");
        WaitMs(SpinnerPauseMs);
        Write(9, "\b\b\b \xC4 ");
        WaitMs(SpinnerPauseMs);
        Write(1, "\b\b\b  \xC4");
        WaitMs(SpinnerPauseMs);
        PrintString("\b\b\b");
        ConsolePump();
    } while (!KeyWaiting());
    ReadOneKey();
}

void Introduction() {
    ClearWindow();
    PrintString("\r\n\r\n");
    Write(11, "You will now be asked some questions on how to setup this copy of TARNWICK,\r\n");
    PrintString("Please answer all questions correctly...  TARNWICK writes WildCat 3.x color\r\n");
    PrintString("Codes to the file it  creates,  please make the message  file a .BBS so all\r\n");
    PrintString("Users can see the message... Thanks for trying TARNWICK v1.08 \xE0lpha!");
    PrintString(Repeat(' ', 15).View());
    PrintString("\r\n\r\n\r\n");
}

// One line typed at the keyboard, shown as it is typed; ESC takes back the whole entry.
String255 ReadNumberLine() {
    String255 line;
    for (;;) {
        uint8_t key = ReadOneKey();
        if (key == 13) {
            PrintString("\r\n");
            return line;
        }
        if (key == 8) {
            if (!line.Empty()) {
                line.Truncate(line.Size() - 1);
                PrintString("\b \b");
            }
        } else if (key == 27) {
            while (!line.Empty()) {
                line.Truncate(line.Size() - 1);
                PrintString("\b \b");
            }
        } else if (key != 0 && !line.Full()) {
            line.Append(char(key));
            OutChar(key);
        }
    }
}

long ReadLockedRate() {
    for (;;) {
        String255 line = ReadNumberLine();
        std::string_view text = line.View();
        size_t start = 0;
        while (start < text.size() && uint8_t(text[start]) <= 32) ++start;
        if (start == text.size()) continue;  // an empty line waits for the next
        size_t end = start;
        while (end < text.size() && uint8_t(text[end]) > 32) ++end;
        std::string_view word = text.substr(start, end - start);
        if (word.size() > MaxNumberChars) word = word.substr(0, MaxNumberChars);
        int32_t value = 0;
        if (!ParseWholeNumber(word, &value)) RunTimeError(106, "reading the locked speed", "");
        return value;
    }
}

// Step 1: the console, the kit's reduced build, a clear white-on-black screen.
void StartSetup() {
    InstallSignalHandlers();
    KitResetAll();
    Kit().SetupBuild = true;
    ConsoleStart(ChooseConsole(false));
    // The sysop's terminal is the only keyboard: without it, or once it is
    // gone, nobody can answer, as after a hang-up.
    SetKeyboardGone([] { Halt(ExitLostCarrier); });
    if (!ConsoleCanTakeKeys()) {
        std::fprintf(stderr,
                     "tarnwick-setup: it needs a terminal to ask its questions on (is TERM set to "
                     "a known terminal?)\n");
        Halt(ExitLostCarrier);
    }
    AnsiReset();
    KitInit();
    Kit().RemoteMode = false;
    SetBackground(0);
    SetForeground(15);
    ClearWindow();
}

// Steps 3 to 5: the title screen, the pause and the introduction.
void TitleAndIntroduction() {
    static uint8_t image[ScreenImageSize];
    BuildTitleScreen(image);
    ShowScreenImage(image);
    Pause();
    Introduction();
}

// Steps 6 and 7: the two texts. Only the text is replaced: the bytes behind
// it stay as they were read.
void AskTexts(ConfigRecord* record) {
    Write(8, "Enter file to store the message in.\r\n");
    Write(14, "(");
    Write(15, "ex: ");
    Write(9, "C:\\WC30\\DISP\\HELLO3.BBS");
    Write(14, "): ");
    SetForeground(5);
    record->MessageFilePath.Assign(LineInput(40, 5, 0, record->MessageFilePath.View()).View());

    Write(8, "Enter the name of your BBS");
    Write(14, "   : ");
    SetForeground(5);
    record->BbsName.Assign(LineInput(40, 5, 0, record->BbsName.View()).View());
}

// A digit key as its value (any other key is 0), echoed as a number.
uint8_t AskDigit() {
    SetForeground(5);
    uint8_t value = uint8_t(DigitValue(ReadOneKey()));
    char number[8];
    std::snprintf(number, sizeof number, "%d\r\n", value);
    PrintString(number);
    return value;
}

// Steps 8 to 10: data bits, parity and stop bits, one key each.
void AskFraming(ConfigRecord* record) {
    Write(8, "How many databits? ");
    Write(14, "(");
    Write(9, "5");
    Write(14, ", ");
    Write(9, "6");
    Write(14, ", ");
    Write(9, "7");
    Write(14, ", ");
    Write(15, "or ");
    Write(9, "8");
    Write(14, "): ");
    record->DataBits = AskDigit();

    Write(8, "Parity? ");
    Write(14, "(");
    Write(9, "N");
    Write(14, ", ");
    Write(9, "E");
    Write(14, ", ");
    Write(15, "or ");
    Write(9, "O");
    Write(14, "): ");
    SetForeground(5);
    uint8_t parity = uint8_t(UpperCase(char(ReadOneKey())));
    record->Parity = char(parity);
    char parityText[4] = {char(parity), '\r', '\n', 0};
    PrintString(std::string_view(parityText, 3));

    Write(8, "Stopbits? ");
    Write(14, "(");
    Write(9, "1 ");
    Write(15, "or ");
    Write(9, "2");
    Write(14, "): ");
    record->StopBits = AskDigit();
}

// Steps 11 to 13: whether the speed is locked, and at which rate.
void AskLockedSpeed(ConfigRecord* record) {
    Write(8, "Do you have your modem speed locked");
    Write(14, "? ");
    uint8_t answer;
    do {
        answer = uint8_t(UpperCase(char(ReadOneKey())));
    } while (answer != 'Y' && answer != 'N');
    char answerText[4] = {char(answer), '\r', '\n', 0};
    Write(5, answerText);
    record->LockedSpeedFlag = answer == 'Y' ? 1 : 0;
    if (answer != 'Y') return;
    Write(11, "\r\n");
    PrintString("The Fossil driver will only support 300, 600, 1200, 2400, 4800,\r\n");
    PrintString("9600, 19200, 38400. Enter the one closest to your locked baud...\r\n");
    PrintString("\r\n");
    Write(8, "What baud are you locked at");
    Write(14, "? ");
    record->LockedSpeed = LockedSpeedByte(ReadLockedRate());
}

}  // namespace

void RunSetupDialogue() {
    StartSetup();
    ConfigRecord record;
    ReadConfigRecord(&record);  // step 2
    TitleAndIntroduction();
    AskTexts(&record);
    AskFraming(&record);
    AskLockedSpeed(&record);
    WriteConfigRecord(record);  // step 14
    SetForeground(7);           // step 15
    SetBackground(0);
    ClearWindow();
    Halt(ExitOrdinary);
}
