// The termios side of a device line, apart so that it can be checked on its
// own: a pseudo-terminal keeps 8 data bits and no parity whatever it is told.
#pragma once

#include <termios.h>

void StageLineSettings(termios* tio, unsigned speed, int dataBits, char parity, int stopBits);
