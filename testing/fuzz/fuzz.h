// What every fuzz target checks with: a property that fails stops the run
// as a crash, which libFuzzer keeps with its input.
#pragma once

inline void Require(bool ok) {
    if (!ok) __builtin_trap();
}
