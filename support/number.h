// The whole numbers of the drop file and of the setup program's locked-speed
// entry: decimal with an optional sign, or "$" and hexadecimal digits, within
// 32 bits (hexadecimal gives the 32 bits as written: $FFFFFFFF is -1).
#pragma once

#include <cstdint>
#include <string_view>

bool ParseWholeNumber(std::string_view word, int32_t* value);
