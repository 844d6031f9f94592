// The door communications kit: the caller's serial port, output to caller and
// local screen at once with colour codes, key input that watches time and
// carrier, line input and the display of text files. The setup program runs
// the same modules in their reduced build (KitSettings::SetupBuild).
#pragma once

#include "kit/settings.h"

// Every module's reset, in one list: start-up and test fixtures call it.
void KitResetAll();

#include "kit/display.h"
#include "kit/fossil.h"
#include "kit/keys.h"
#include "kit/lineinput.h"
#include "kit/output.h"
