/*
 * Builds the display file for a finished message and passes it on to be saved. SaveMessage gathers
 * the file's bytes, the recall record and the facts about the call into one SavedMessage, lets the
 * word list choose between saving and holding, and gives it all to ChangeMessage. The outcome that
 * comes back decides what is noted about the call.
 */
#include "door/messagefile.h"

#include <string>
#include <vector>

#include "door/doorsettings.h"
#include "door/recall.h"
#include "door/wordlist.h"
#include "platform/clock.h"
#include "platform/dosfile.h"
#include "platform/dossave.h"
#include "platform/runerror.h"
#include "records/calllog.h"
#include "records/messagestore.h"
#include "support/doorsys.h"
#include "support/messagetext.h"

namespace {

// Appends to a buffer it does not own. Bytes past Size are dropped, so Used never exceeds Size.
struct Writer {
    char* Out;
    size_t Size;
    size_t Used = 0;
    void Put(std::string_view text) {
        for (char c : text)
            if (Used < Size) Out[Used++] = c;
    }
    void PutLine(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        Put(a);
        Put(b);
        Put(c);
        Put("\r\n");
    }
};

}  // namespace

size_t BuildMessageFile(const EditorState& message, std::string_view author, char* out,
                        size_t size) {
    if (MessageLine(message, 1) == SaveMark) return 0;
    Writer w{out, size};
    String255 rule("@0E@");
    rule.Append(Repeat('\xCD', 79).View());
    w.PutLine("@CLS@");
    w.PutLine("@01@\xC4\xC4 @0B@Vizuruz ad ive Ziru Vurove left by @0D@", author, " @01@\xC4\xC4");
    w.PutLine(rule.View());
    // Stops at the first save mark or after the last line that can be typed, as SavedLineCount
    // does; the two must agree.
    for (int i = 1; i <= MessageLinesTyped && !(MessageLine(message, i) == SaveMark); ++i)
        w.PutLine("@0F@", WithoutBoardMacros(MessageLine(message, i).View()).View());
    w.PutLine(rule.View());
    w.PutLine("@09@Vizuruz ad ive Ziru Vurove by Kestrix@03@ \xC4 Tarnwick for Linux@0F@");
    w.PutLine(" ");
    w.PutLine(" ");
    w.PutLine("@PAUSE@");
    return w.Used;
}

int SavedLineCount(const EditorState& message) {
    int n = 0;
    while (n < MessageLinesTyped && !(MessageLine(message, n + 1) == SaveMark)) ++n;
    return n;
}

ChangeOutcome SaveMessage(const EditorState& message) {
    std::string_view author = DropInfo().UserName.View();
    // Static, so the 32768 bytes stay off the stack; each save overwrites them.
    static char content[MessageFileMaxSize];
    size_t size = BuildMessageFile(message, author, content, sizeof content);
    // The message as the records take it, built once: the store, the
    // archive, the log and every published form get it, and nothing else
    // of the door's. Its time and id are the store's, under the lock.
    SavedMessage saved;
    BuildRecallRecord(message, author, &saved.Record);
    saved.File.assign(content, size);
    saved.Lines = SavedLineCount(message);
    saved.Anonymous = Door().PostedAnonymously;
    saved.RealName = std::string(Door().RealName.View());
    saved.Node = DropInfo().Node;
    // The sysop's word list holds a message that has one of its entries.
    std::vector<std::string> typed;
    for (int i = 1; i <= saved.Lines; ++i) typed.emplace_back(MessageLine(message, i).View());
    std::string why;
    bool hold = WordListHolds(typed, &why);
    if (hold) SysopWarning(why);
    ChangeResult result = ChangeMessage(hold ? MessageChange::Held : MessageChange::Saved, saved);
    // A full store did not take the message, so it must not be noted as saved.
    if (result.Outcome == ChangeOutcome::Full) {
        NoteCallOutcome(CallOutcome::Full);
        return result.Outcome;
    }
    NoteSavedMessage(result.Message);
    // Goes by the outcome, not by hold, since the store can hold a message for its own reasons.
    if (result.Outcome == ChangeOutcome::Held) NoteCallOutcome(CallOutcome::Held);
    return result.Outcome;
}
