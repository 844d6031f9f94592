// The warning that a caller gets before the inactivity time-out ends the
// call: one line in the door's colours and a bell. In the editor it takes a
// row of its own and the line being typed is shown again below it, so the
// word wrap still finds the cursor where the text ends.
#pragma once

#include "kit/keys.h"

void ShowIdleWarning(IdleWait where, int seconds);
