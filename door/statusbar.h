// The door's two status bars, drawn on the local screen only: the banner on
// row 1 (the program's title and the sysop's keys) and the status line on
// row 25 (the caller, the speed, the minutes left), from the door's state
// (door/doorsettings.h). Every other row is the work window.
#pragma once

#include <cstdint>
#include <string_view>

#include "door/doorsettings.h"
#include "support/bstring.h"

// Nine characters behind the title on the banner lines.
constexpr const char* BannerCredit = " on Linux";

// The texts of the two status bars, as drawn.
String255 BannerLine();
String255 ChatBannerLine();
String255 StatusLine();
// The caller's part of the status line; cuts the caller's name to 30.
void BuildStatusText();

// Both bars; the work window and the cursor in it stay as they were, and the
// colour is white on black.
void DrawStatusBars();
// The banner row alone with the given text (the chat's keys while it runs).
void DrawBanner(std::string_view text);
