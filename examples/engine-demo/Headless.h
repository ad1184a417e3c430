// The demo without a display: Mesa's software renderer draws into an offscreen buffer and
// the last picture is written as a PNG.
#pragma once

#include "Options.h"

// Draws options.frames pictures of options.width x options.height and writes the last one to
// options.out; returns the exit status.
int RunHeadless(const DemoOptions &options);
