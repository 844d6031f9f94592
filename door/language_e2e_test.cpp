// The caller's screens in another language, end to end: a whole call in the
// German that ships in examples/, chosen by TARNWICK.INI; the files it
// stores, byte for byte those of the same call in English; --check and
// --texts on language files.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/e2e.h"

namespace {

std::string Shipped(const std::string& relative) {
    std::ifstream in(SourcePath(relative), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The row of a screen that holds text, or 0.
int RowWith(const VtScreen& screen, const std::string& text) {
    for (int r = 1; r <= screen.Rows(); ++r)
        if (screen.Row(r).find(text) != std::string::npos) return r;
    return 0;
}

class LanguageE2E : public ::testing::Test {
protected:
    static void Prepare(const TempDir& home) {
        home.Write("TARNWICK.CFG", MakeConfig("Test BBS", "HELLO3.BBS"));
        home.Write("MLOGON.ASC", "%CLSHallo\r\n");
        home.Write("DOOR.SYS", MakeDoorSys("COM1:", 38400, "Jane Caller", 60));
    }
    void SetUp() override { Prepare(Home); }
    RunOutput Command(const std::string& folder, std::vector<std::string> args) {
        RunOptions options;
        options.CallerLine = false;
        options.SysopConsole = false;
        options.Args = std::move(args);
        return RunForOutput(folder, options);
    }
    TempDir Home;
};

// Every screen of a call, in German: the pause, the opening, the editor's
// boxes, the Edit command's question and its refusal, a chat, the save's
// question and the farewell, answered with the German keys (J, N and the
// commands' letters). The sysop's screen shows what the caller's shows.
TEST_F(LanguageE2E, AWholeCallInGerman) {
    Home.Write("DEUTSCH.LNG", Shipped("examples/DEUTSCH.LNG"));
    Home.Write("TARNWICK.INI", "language = DEUTSCH.LNG\n");
    DoorRun run(Home.Path());
    ASSERT_TRUE(run.WaitForCaller("Pause \xE2\x94\x80 Bitte eine Taste"))
        << run.CallerScreen.Text() << run.Stderr;
    run.Caller("k");
    ASSERT_TRUE(
        run.WaitForCaller("Eine Nachricht f\xC3\xBCr den n\xC3\xA4"
                          "chsten Anrufer hinterlassen? (J/N):"));
    EXPECT_TRUE(run.CallerScreen.Contains(
        "Tarnwick v1.08 \xCE\xB1lpha \xE2\x94\x80 eine Nachricht f\xC3\xBCr den "
        "n\xC3\xA4"
        "chsten Anrufer"));
    run.Caller("y");  // no key of this question now
    run.WaitFor([] { return false; }, 100);
    EXPECT_FALSE(run.CallerScreen.Contains("01:"));
    run.Caller("j");
    ASSERT_TRUE(run.WaitForCaller("01:")) << run.CallerScreen.Text();

    // The boxes are as wide as ever, their right sides where they were.
    int title = RowWith(run.CallerScreen, "Zidorez az Ovar Uverad Door f\xC3\xBCr Wildcat 3.x");
    int help = RowWith(run.CallerScreen,
                       "Ihr Gru\xC3\x9F an den n\xC3\xA4"
                       "chsten Anrufer");
    ASSERT_GT(title, 0) << run.CallerScreen.Text();
    ASSERT_GT(help, 0);
    EXPECT_EQ(run.CallerScreen.CharAt(64, title), U'\u2502') << run.CallerScreen.Row(title);
    EXPECT_EQ(run.CallerScreen.CharAt(79, help), U'\u2502') << run.CallerScreen.Row(help);
    EXPECT_EQ(run.CallerScreen.CharAt(79, help + 1), U'\u2502') << run.CallerScreen.Row(help + 1);
    EXPECT_TRUE(run.CallerScreen.Row(help + 1).find("CTRL-Q zitiert") != std::string::npos);
    EXPECT_TRUE(
        run.WaitForSysop("Ihr Gru\xC3\x9F an den n\xC3\xA4"
                         "chsten Anrufer"));

    CallerTypes(run, "Hallo Welt", "01: Hallo Welt");
    run.Caller("\x1b");
    ASSERT_TRUE(
        run.WaitForCaller("Befehl? [S]peichern, [A]bbrechen, [N]eu, [B]earbeiten, [W]eiter:"))
        << run.CallerScreen.Text();
    run.Caller("b");
    ASSERT_TRUE(run.WaitForCaller("Welche Zeile?"));
    run.Caller("9\r");
    ASSERT_TRUE(
        run.WaitForCaller("Diese Zeile gibt es nicht!  (Taste dr\xC3\xBC"
                          "cken)"))
        << run.CallerScreen.Text();
    run.Caller("k");
    ASSERT_TRUE(run.WaitForCaller("01: Hallo Welt"));

    run.Sysop(
        "\x1b"
        "c");  // ALT-C
    ASSERT_TRUE(run.WaitForCaller("Der SysOp holt Sie in den Chat...")) << run.CallerScreen.Text();
    run.Sysop("\x01");
    ASSERT_TRUE(run.WaitForSysop("ALT-C = CHAT"));

    run.Caller("\x1b");
    ASSERT_TRUE(run.WaitForCaller("Befehl?"));
    run.WaitFor([] { return false; }, 50);
    run.Caller("s");
    ASSERT_TRUE(run.WaitForCaller("Diese Nachricht als Anonymous senden? (J/N):"));
    run.Caller("n");
    ASSERT_TRUE(
        run.WaitForCaller("Zur\xC3\xBC"
                          "ck zu Test BBS..."))
        << run.CallerScreen.Text();
    EXPECT_TRUE(run.CallerScreen.Contains("Zidorez az ovar uverad gespeichert!"));
    EXPECT_TRUE(run.CallerScreen.Contains(
        "Danke, dass Sie Vizuruz ad ive Ziru Vurove von Kestrix benutzt haben!"));
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr;
    EXPECT_TRUE(
        run.SysopScreen.Contains("Zur\xC3\xBC"
                                 "ck zu Test BBS..."))
        << run.SysopScreen.Text();
    for (const char* english :
         {"Press a key", "Do you want", "a message for the next caller", "Enter your quote",
          "Command?", "Enter the line", "exist!", "chat mode", "as Anonymous?", "saved!",
          "Thanks for using", "Now returning"})
        EXPECT_EQ(run.CallerBytes.find(english), std::string::npos) << english;

    // The same call in English stores the same bytes: the message file and
    // the quote record are read by every node and the archive, whatever
    // language each shows.
    TempDir english;
    Prepare(english);
    DoorRun same(english.Path());
    CallerIntoEditor(same);
    CallerTypes(same, "Hallo Welt", "01: Hallo Welt");
    CallerSaves(same, "n");
    EXPECT_EQ(same.WaitExit(), 0) << same.Stderr;
    EXPECT_EQ(Home.Read("HELLO3.BBS"), english.Read("HELLO3.BBS"));
    EXPECT_EQ(Home.Read("RECALL.DAT"), english.Read("RECALL.DAT"));
}

// The published page and feed speak the language file's words, with its
// language tag.
TEST_F(LanguageE2E, ThePageAndTheFeedInGerman) {
    Home.Write("DEUTSCH.LNG", Shipped("examples/DEUTSCH.LNG"));
    Home.Write("TARNWICK.INI", "language = DEUTSCH.LNG\n");
    Home.Write("HELLO3.BBS", "@CLS@\r\n@0F@Hallo\r\n@PAUSE@\r\n");
    RunOutput page = Command(Home.Path(), {"--remove", "--home", Home.Path(), "--publish",
                                           "html:" + Home.File("page.html"), "--publish",
                                           "atom:" + Home.File("feed.atom")});
    ASSERT_EQ(page.Exit, 0) << page.Err;
    std::string html = Home.Read("page.html"), feed = Home.Read("feed.atom");
    EXPECT_NE(html.find("<html lang=\"de\">"), std::string::npos) << html;
    EXPECT_NE(html.find("<title>Die Nachricht f\xC3\xBCr den n\xC3\xA4"
                        "chsten Anrufer bei Test BBS</title>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("Es gibt noch keine Nachricht."), std::string::npos) << html;
    EXPECT_NE(feed.find("xml:lang=\"de\""), std::string::npos) << feed;
    EXPECT_NE(feed.find("<title>Die Nachrichten f\xC3\xBCr den n\xC3\xA4"
                        "chsten Anrufer bei Test BBS</title>"),
              std::string::npos)
        << feed;
}

// A German caller declines with N, and the keys of a question are a bad
// line where two are alike or one is no letter.
TEST_F(LanguageE2E, TheKeysOfEachQuestionAreTheTranslations) {
    Home.Write("DEUTSCH.LNG", Shipped("examples/DEUTSCH.LNG"));
    Home.Write("TARNWICK.INI", "language = DEUTSCH.LNG\n");
    DoorRun run(Home.Path());
    ASSERT_TRUE(run.WaitForCaller("Bitte eine Taste")) << run.Stderr;
    run.Caller("k");
    ASSERT_TRUE(run.WaitForCaller("hinterlassen? (J/N):"));
    run.Caller("n");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr;
    EXPECT_EQ(LogFields(TextLines(Home.Read("TARNWICK.LOG")).back())["outcome"], "declined");

    for (const char* keys :
         {"opening-keys = \"JJ\"", "command-keys = \"SA1BW\"", "anonymous-keys = \"J\""}) {
        Home.Write("BAD.LNG", std::string(keys) + "\n");
        RunOutput check = Command(Home.Path(), {"--check", "--language", "BAD.LNG"});
        EXPECT_EQ(check.Exit, 1) << keys;
        EXPECT_NE(check.Out.find("letters from A to Z, no two alike"), std::string::npos)
            << keys << check.Out;
    }
}

// --check names each line of a language file that a call cannot use (and a
// call with it ends before its first screen, saying where), and each it
// leaves out; --texts refuses it likewise.
TEST_F(LanguageE2E, ALanguageFileThatCannotBeUsedIsToldByItsLines) {
    TempDir elsewhere;
    elsewhere.Write("bad.lng",
                    "# line 1\n"
                    "saved = Gespeichert!\n"
                    "farewell = Tsch\xC3\xBC\xC3\x9F\n"
                    "returning = Zur\xC3\xBC"
                    "ck\n"
                    "opening-question = " +
                        std::string(79, 'x') + "\n");
    // A relative --language is where the command was given, as a drop file is.
    RunOutput check =
        Command(elsewhere.Path(), {"--check", "--home", Home.Path(), "--language", "bad.lng"});
    EXPECT_EQ(check.Exit, 1) << check.Out << check.Err;
    std::string path = elsewhere.File("bad.lng");
    for (const std::string& said :
         {"warn language " + path +
              " line 3: no text 'farewell' (tarnwick --texts lists them); the line is left out",
          "FAIL language " + path +
              " line 4: 'returning' must hold %s once, for the BBS's name; the file is set aside, "
              "and callers see the door's own texts",
          "FAIL language " + path +
              " line 5: 'opening-question' takes 79 characters on screen; it has room for 78; "
              "the file is set aside, and callers see the door's own texts"})
        EXPECT_NE(check.Out.find(said + "\n"), std::string::npos) << said << "\n" << check.Out;

    // A call with it goes on in the door's own texts, and the log says why.
    RunOptions options;
    options.Args = {"--language", path};
    DoorRun call(Home.Path(), options);
    ASSERT_TRUE(call.WaitForCaller("Press a key")) << call.Stderr;
    EXPECT_NE(call.Stderr.find("tarnwick: " + path + " line 4: 'returning' must hold %s once"),
              std::string::npos)
        << call.Stderr;
    call.Caller("k");
    ASSERT_TRUE(call.WaitForCaller("Do you want to leave a message to the next caller?"));
    call.Caller("n");
    EXPECT_EQ(call.WaitExit(), 0) << call.Stderr;
    auto logged = LogFields(TextLines(Home.Read("TARNWICK.LOG")).back());
    EXPECT_EQ(logged["outcome"], "declined");
    EXPECT_NE(logged["warning"].find(path + " line 4"), std::string::npos) << logged["warning"];
    EXPECT_FALSE(logged["user"].empty()) << "the caller is named";

    // The logon step shows the message in the door's own texts, and logs why.
    Home.Write("HELLO3.BBS", "@CLS@\r\n@0F@the message\r\n@PAUSE@\r\n");
    RunOptions show;
    show.Args = {"--show", "--language", path};
    DoorRun shown(Home.Path(), show);
    ASSERT_TRUE(shown.WaitForCaller("the message")) << shown.Stderr;
    ASSERT_TRUE(shown.WaitForCaller("Press a key"));
    shown.Caller("k");
    EXPECT_EQ(shown.WaitExit(), 0) << shown.Stderr;
    logged = LogFields(TextLines(Home.Read("TARNWICK.LOG")).back());
    EXPECT_EQ(logged["outcome"], "shown");
    EXPECT_NE(logged["warning"].find(path + " line 4"), std::string::npos) << logged["warning"];

    RunOutput texts = Command(elsewhere.Path(), {"--texts", "--language", "bad.lng"});
    EXPECT_EQ(texts.Exit, 1);
    EXPECT_EQ(texts.Out, "");
    EXPECT_NE(texts.Err.find(path + " line 4"), std::string::npos) << texts.Err;
}

// --texts writes every text as a language file to start a translation from:
// it reads back as itself, and with --language (here from TARNWICK.INI) it
// holds that file's texts, to bring a translation up to a later version.
TEST_F(LanguageE2E, TheTextsAreALanguageFileToStartFrom) {
    RunOutput texts = Command(Home.Path(), {"--texts"});
    ASSERT_EQ(texts.Exit, 0) << texts.Err;
    EXPECT_NE(
        texts.Out.find(
            "\nopening-question = \"Do you want to leave a message to the next caller? : \"\n"),
        std::string::npos)
        << texts.Out;
    EXPECT_NE(texts.Out.find("\npaused-dash = \" \xE2\x94\x80 \"\n"), std::string::npos) << "UTF-8";
    Home.Write("START.LNG", texts.Out);
    RunOutput check = Command(Home.Path(), {"--check", "--language", "START.LNG"});
    EXPECT_NE(check.Out.find("ok   language " + Home.File("START.LNG") + ": 40 of 40 texts\n"),
              std::string::npos)
        << check.Out;
    EXPECT_EQ(Command(Home.Path(), {"--texts", "--language", "START.LNG"}).Out, texts.Out);

    Home.Write("DEUTSCH.LNG", Shipped("examples/DEUTSCH.LNG"));
    Home.Write("TARNWICK.INI", "language = DEUTSCH.LNG\n");
    RunOutput german = Command("/", {"--texts", "--home", Home.Path()});
    EXPECT_EQ(german.Exit, 0) << german.Err;
    EXPECT_NE(german.Out.find("\nidle-seconds = \"%d Sekunden\"\n"), std::string::npos)
        << german.Out;

    RunOutput refused = Command(Home.Path(), {"--texts", "DOOR.SYS"});
    EXPECT_EQ(refused.Exit, 1);
    EXPECT_NE(refused.Err.find("--texts takes --language and --home, nothing else"),
              std::string::npos)
        << refused.Err;
}

}  // namespace
