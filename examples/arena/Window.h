// The arena in a window of its own (freeglut), driven by the keyboard and the real clock.
#pragma once

#include "Options.h"

namespace arena
{

// Runs until the player leaves, the window is closed, options.frames pictures of play have
// been shown or the server is lost; returns the exit status.
int RunWindow(const Options &options);

} // namespace arena
