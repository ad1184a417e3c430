// The headless bot: the pilot drives, pictures are drawn offscreen at a fixed time step in
// step with the real clock, and the last one is written as a PNG.
#pragma once

#include "Options.h"

namespace arena
{

// Plays options.frames pictures after the start and leaves; returns the exit status (1 when
// no game starts within options.waitSeconds or the server is lost).
int RunBot(const Options &options);

} // namespace arena
