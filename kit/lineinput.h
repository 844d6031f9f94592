// Bounded entry of one line in a coloured field, from either side, with echo on
// both and backspace. Returns only on carriage return.
#pragma once

#include <cstdint>
#include <string_view>

#include "support/bstring.h"

// An initial text longer than the field is taken as it is, but the field then
// counts as full: it takes backspace and Enter, and no printable key until the
// text is back within the field.
String255 LineInput(int maxLength, int foreground, int background, std::string_view initial);
