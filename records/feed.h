// The atom form: an Atom feed (RFC 4287) of the archive's newest messages,
// newest first, at most FeedEntries of them, leaving out every message the
// sysop took down, for a feed reader or a board's web site. Each entry has
// a stable id (a tag: URI, RFC 4151: the feed's id and the message's), the
// time the message was left, its author as published (ANONYMOUS for an
// anonymous message, never a real name), a title of its first line, its
// text form as the summary and its page's markup as the content.
#pragma once

#include <string>

#include "support/render.h"

constexpr int FeedEntries = 50;

struct FeedSettings {
    std::string FeedId;        // a tag: URI; empty: DefaultFeedId
    std::string BoardName;     // code page 437
    std::string Folder;        // the door's folder, absolute
    std::string FeedUrl = {};  // the feed's own address (rel="self"); empty: none
    std::string PageUrl = {};  // the page's (rel="alternate"); empty: none
    std::string Changed = {};  // when the message last changed (archive/CHANGED); empty: not known
    PageTexts Texts = {};      // the feed's words and language
};

// tag:<host>,2026:tarnwick/<folder>/<board>: stable for a board's folder on
// a machine, for a sysop who gives none of their own (feed-id).
std::string DefaultFeedId(const std::string& host, const std::string& folder,
                          const std::string& boardName);

// The feed as the archive holds it now; updated: when the message last
// changed (a save, a removal, a restore), else the time of the newest
// entry, else now.
std::string RenderFeed(const FeedSettings& settings, const std::string& now);
