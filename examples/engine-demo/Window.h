// The demo in a window of its own (freeglut), driven by the real clock unless a fixed step is
// given, with keys to pause, switch the particles and quit.
#pragma once

#include "Options.h"

// Runs until the user quits, the window is closed or options.frames pictures have been shown;
// returns the exit status.
int RunWindow(const DemoOptions &options);
