// What the asset tools' command lines have in common: how they refuse a command line, and the
// whole numbers their options take.
#pragma once

#include <string>

// Prints "program: message" and where the help is on standard error; returns 2, the exit
// status of a command line the tool refuses.
int UsageError(const char *program, const std::string &message);

// Reads text as a whole decimal number from low to high, nothing else in it.
bool ParseCount(const char *text, int low, int high, int &value);
