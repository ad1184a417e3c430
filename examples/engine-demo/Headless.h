// The demo without a display: drawn into an offscreen context, the last picture written as
// a PNG.
#pragma once

#include "Options.h"

// Draws options.frames pictures of options.width x options.height and writes the last one to
// options.out; returns the exit status.
int RunHeadless(const DemoOptions &options);
