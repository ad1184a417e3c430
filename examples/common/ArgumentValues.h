// Reading the numbers of a command line, all or nothing: a value with anything after its
// digits, or out of range, is refused rather than cut.
#pragma once

#include <string>

// A whole decimal number from lo to hi.
bool ParseInt(const char *text, int lo, int hi, int &value);
// A picture size WxH, each side from 1 to 8192.
bool ParseSize(const char *text, int &width, int &height);
