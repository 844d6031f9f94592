// The message as one JSON object, for web sites and scripts: the board's
// name, the facts the archive knows (id, time, node; null where unknown,
// as for --render of a file), the author as the next caller sees it (the
// header's name: ANONYMOUS for an anonymous message, never a real name), and
// every line of the screen the next caller is shown, as plain text and as
// runs of text in the foreground, background and blink a caller's terminal
// shows; and, as "typed", the writer's own lines alone (those between the
// door's two rules; none where a file has no such rules). docs/formats.md
// describes each field.
#pragma once

#include <string>
#include <string_view>

#include "support/render.h"

std::string RenderMessageJson(std::string_view file, const MessageFacts& facts);
// The object for no message: "message": false, no author, no lines.
std::string RenderNoMessageJson(const MessageFacts& facts);

// The author a message file names in its header ("left by <author>"), in
// code page 437; empty where it names none.
std::string MessageFileAuthor(std::string_view file);
