#include "records/feed.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/cp437.h"
#include "platform/process.h"
#include "records/archive.h"
#include "support/messagejson.h"
#include "support/messagetext.h"
#include "support/render.h"

namespace {

void Element(std::string* out, const char* indent, const char* name, std::string_view utf8,
             const char* attributes = "") {
    *out += std::string(indent) + "<" + name + attributes + ">";
    AppendEscaped(out, utf8);
    *out += std::string("</") + name + ">\n";
}

// <link rel="…" type="…" href="…"/>.
void Link(std::string* out, const char* rel, const char* type, const std::string& href) {
    *out += std::string("  <link rel=\"") + rel + "\" type=\"" + type + "\" href=\"";
    AppendEscaped(out, href);
    *out += "\"/>\n";
}

// A text for the specific part of a tag: URI: letters, digits and "-._~/"
// as they are, every other byte %XX.
std::string TagPart(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out.push_back(char(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", unsigned(c));
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::string DefaultFeedId(const std::string& host, const std::string& folder,
                          const std::string& boardName) {
    std::string hostPart;
    for (unsigned char c : host)
        hostPart.push_back(std::isalnum(c) || c == '-' || c == '.' ? char(std::tolower(c)) : '-');
    std::string board;
    for (unsigned char c : Cp437ToGlyphs(boardName))
        board.push_back(std::isalnum(c) ? char(std::tolower(c)) : c >= 0x80 ? char(c) : '-');
    return "tag:" + (hostPart.empty() ? std::string("localhost") : hostPart) + ",2026:tarnwick" +
           TagPart(folder) + (board.empty() ? "" : "/" + TagPart(board));
}

std::string RenderFeed(const FeedSettings& settings, const std::string& now) {
    std::string feedId = settings.FeedId.empty()
                             ? DefaultFeedId(HostName(), settings.Folder, settings.BoardName)
                             : settings.FeedId;
    std::string board = Cp437ToGlyphs(settings.BoardName);
    std::vector<ArchiveInfo> shown;
    std::vector<std::string> files;
    // The newest entries alone are read, until the feed has its count.
    VisitArchiveNewestFirst([&](const ArchiveInfo& e) {
        std::string file;
        // A message taken down is no entry, nor is a save with nothing
        // typed: every other form says "no message" of it.
        if (e.TakenDown || e.Waiting || !ReadArchivedFile(e.Id, &file) || file.empty()) return true;
        shown.push_back(e);
        files.push_back(file);
        return int(shown.size()) < FeedEntries;
    });
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\"";
    std::string lang;
    for (char c : settings.Texts.Language)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') lang.push_back(c);
    if (!lang.empty()) out += " xml:lang=\"" + lang + "\"";
    out += ">\n";
    Element(&out, "  ", "id", feedId);
    Element(&out, "  ", "title",
            TitleOf(settings.Texts.FeedTitle, settings.Texts.FeedTitleAt, board));
    Element(&out, "  ", "updated",
            !settings.Changed.empty() ? settings.Changed
            : shown.empty()           ? now
                                      : shown.front().Time);
    if (!settings.FeedUrl.empty()) Link(&out, "self", "application/atom+xml", settings.FeedUrl);
    if (!settings.PageUrl.empty()) Link(&out, "alternate", "text/html", settings.PageUrl);
    Element(&out, "  ", "generator", "Tarnwick");
    for (size_t i = 0; i < shown.size(); ++i) {
        const ArchiveInfo& e = shown[i];
        const std::string& file = files[i];
        std::string author = Cp437ToGlyphs(MessageFileAuthor(file)),
                    first = Cp437ToGlyphs(FirstTypedLine(file));
        out += "  <entry>\n";
        Element(&out, "    ", "id", feedId + "/" + e.Id);
        Element(&out, "    ", "title",
                first.empty() ? Cp437ToGlyphs(settings.Texts.MessageBy) + author : first);
        Element(&out, "    ", "updated", e.Time);
        Element(&out, "    ", "published", e.Time);
        out += "    <author>\n";
        Element(&out, "      ", "name",
                author.empty() ? Cp437ToGlyphs(settings.Texts.Unknown) : author);
        out += "    </author>\n";
        Element(&out, "    ", "summary", RenderMessage(file, MessageFormat::Text),
                " type=\"text\"");
        Element(&out, "    ", "content", RenderFeedMarkup(file), " type=\"html\"");
        out += "  </entry>\n";
    }
    return out + "</feed>\n";
}
