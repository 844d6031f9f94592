// A language file of any bytes: every text it gives is one a screen can
// show (no control, within its limit and the bytes a text holds, its value
// held once), every problem names a line, and the texts written back out as
// a language file read back as themselves without a problem.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/languagefile.h"
#include "door/texts.h"
#include "testing/fuzz/fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<LanguageEntry> entries, again;
    std::vector<LanguageProblem> problems;
    ParseLanguageFile(bytes, &entries, &problems);
    for (const LanguageProblem& p : problems) Require(p.Line >= 1 && !p.Text.empty());
    TextsReset();
    int last = 0;
    for (const LanguageEntry& e : entries) {
        Require(e.Line > last && e.Name < TextName::Count);
        last = e.Line;
        const TextRow& row = TextRowOf(e.Name);
        Require(e.Text.size() <= 255 && TextWidth(row, e.Text) <= row.Limit);
        for (char c : e.Text) Require(static_cast<unsigned char>(c) >= 32 && c != 127);
        if (row.Value != TextValue::None)
            Require(SplitText(row, e.Text).Before.size() < e.Text.size());
        SetText(e.Name, e.Text);
    }
    ParseLanguageFile(TextsAsLanguageFile(), &again, &problems);
    Require(problems.empty() && again.size() == size_t(TextName::Count));
    for (const LanguageEntry& e : again) Require(e.Text == Text(e.Name));
    TextsReset();
    return 0;
}
