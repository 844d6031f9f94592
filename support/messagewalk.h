// The message as the next caller's terminal shows it, walked for the forms
// that are made from it (support/render, support/messagejson): the door's
// own clear, then each piece of text and each colour change in order. The
// pause is the reader's own (a BBS's, a browser's): nothing of it.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/colourcode.h"
#include "support/messagetext.h"

// The colours a terminal shows after a colour sequence: it starts with a
// reset, and one that ends in ";" (a background digit of 8 or 9) is read as
// a reset as a whole.
struct ShownColours {
    int Foreground = 7, Background = 0;
    bool Blink = false;
    bool operator==(const ShownColours&) const = default;
};

inline ShownColours ColoursShownFor(int foreground, int background) {
    if (ColourSequenceResets(background)) return ShownColours{};
    return ShownColours{foreground & 15, background, foreground >= 16};
}

template <typename Sink>
void WalkShownMessage(std::string_view file, Sink& sink) {
    ShownMessage message = PrepareShownMessage(file);
    if (message.Clear) sink.Clear();
    ColourCodeReader reader;
    auto feed = [&](std::string_view text) {
        for (char c : text) {
            switch (ReadColourCode(&reader, static_cast<uint8_t>(c))) {
                case CodeStep::Text: sink.Text(std::string_view(&c, 1)); break;
                case CodeStep::Broken: sink.Text(reader.Broken.View()); break;
                case CodeStep::Colour: sink.Colour(reader.Foreground, reader.Background); break;
                case CodeStep::Held: break;
            }
        }
    };
    feed(message.Body);
    feed(message.After);
}
