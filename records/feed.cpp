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

// The markup of the page's message: its <pre> and what is in it.
std::string PageMarkup(const std::string& page) {
    size_t from = page.find("<pre>"), to = page.rfind("</pre>");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : page.substr(from, to + 6 - from);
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
    for (const ArchiveInfo& e : ListArchive()) {
        if (int(shown.size()) == FeedEntries) break;
        if (!e.TakenDown) shown.push_back(e);
    }
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed "
        "xmlns=\"http://www.w3.org/2005/Atom\">\n";
    Element(&out, "  ", "id", feedId);
    Element(&out, "  ", "title",
            "The messages for the next caller" + (board.empty() ? "" : " at " + board));
    Element(&out, "  ", "updated", shown.empty() ? now : shown.front().Time);
    Element(&out, "  ", "generator", "Tarnwick");
    MessageFacts facts;
    facts.BoardName = settings.BoardName;
    for (const ArchiveInfo& e : shown) {
        std::string file;
        if (!ReadArchivedFile(e.Id, &file)) continue;
        std::string author = Cp437ToGlyphs(MessageFileAuthor(file)),
                    first = Cp437ToGlyphs(FirstTypedLine(file));
        out += "  <entry>\n";
        Element(&out, "    ", "id", feedId + "/" + e.Id);
        Element(&out, "    ", "title", first.empty() ? "A message by " + author : first);
        Element(&out, "    ", "updated", e.Time);
        Element(&out, "    ", "published", e.Time);
        out += "    <author>\n";
        Element(&out, "      ", "name", author.empty() ? std::string("Unknown") : author);
        out += "    </author>\n";
        Element(&out, "    ", "summary", RenderMessage(file, MessageFormat::Text),
                " type=\"text\"");
        Element(&out, "    ", "content",
                PageMarkup(RenderMessage(file, MessageFormat::Html, facts)), " type=\"html\"");
        out += "  </entry>\n";
    }
    return out + "</feed>\n";
}
