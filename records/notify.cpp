/*
 * Hands one change of the message to the configured command. The setting is split into words, the
 * message is rendered through the same form code that publishing uses, and the two are started as
 * a detached process. Nothing is returned: a failure to split or start becomes a sysop warning,
 * and later trouble reaches the log through a callback.
 */
#include "records/notify.h"

#include <vector>

#include "platform/detached.h"
#include "records/calllog.h"
#include "records/publish.h"
#include "support/optionwords.h"

const char* ChangeWord(MessageChange change) {
    switch (change) {
        case MessageChange::Saved: return CallOutcomeName(CallOutcome::Saved);
        case MessageChange::Removed: return CallOutcomeName(CallOutcome::Removed);
        case MessageChange::Restored: return CallOutcomeName(CallOutcome::Restored);
        case MessageChange::Held: return CallOutcomeName(CallOutcome::Held);
        case MessageChange::Approved: return CallOutcomeName(CallOutcome::Approved);
        case MessageChange::Rejected: return CallOutcomeName(CallOutcome::Rejected);
    }
    return "";
}

void NotifyOfChange(MessageChange change, const SavedMessage& message) {
    const RecordsSettings& settings = CurrentRecordsSettings();
    if (settings.Notify.empty()) return;
    DetachedCommand command;
    std::string why;
    // A setting can split without error and still yield no word, which would leave nothing to run.
    if (!SplitOptionWords(settings.Notify, &command.Words, &why) || command.Words.empty()) {
        SysopWarning("notify " + settings.Notify + " cannot be read: " + why);
        return;
    }
    command.Input =
        MessageFormOf(message.File, MessageFormat::Json, FactsOf(message, settings.BoardName))
            .Bytes;
    command.Environment = {std::string("TARNWICK_CHANGE=") + ChangeWord(change),
                           "TARNWICK_ID=" + message.Id};
    command.Seconds = settings.NotifySeconds;
    // In the watcher: one line in the log, under its lock, as every line goes.
    std::string id = message.Id, notify = settings.Notify;
    // Captured by copy, since the callback can run after this function has returned and the
    // caller's message is gone.
    auto trouble = [id, notify](int status, const std::string& what) {
        NoteNotifyTrouble(status, id, "notify " + notify + " " + what);
    };
    if (!StartDetached(command, trouble, &why))
        SysopWarning("notify " + settings.Notify + " could not be started: " + why);
}
