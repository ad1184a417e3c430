/*
 * Runs the demo for a set number of pictures with the same time step for each, then saves what the
 * last one left in the offscreen buffer.
 */
#include "Headless.h"

#include "Demo.h"
#include "Offscreen.h"

#include <cstdio>

int RunHeadless(const DemoOptions &options)
{
    // Declared before demo and outside its block, so the context outlives demo and its overlay's
    // font, on the early returns too.
    OffscreenContext gl;
    if (!gl.Create("engine-demo", options.width, options.height))
        return 1;
    {
        Demo demo(options.fixedStep, options.particles);
        if (!demo.Load(options.assets))
            return 1;
        for (int frame = 0; frame < options.frames; ++frame)
            demo.Picture(options.fixedStep, options.width, options.height);
        if (!WritePicture(options.out.c_str(), options.width, options.height))
        {
            std::fprintf(stderr, "engine-demo: cannot write %s\n", options.out.c_str());
            return 1;
        }
    }
    std::printf("engine-demo: wrote frame %d (%dx%d) to %s\n", options.frames, options.width,
                options.height, options.out.c_str());
    return 0;
}
