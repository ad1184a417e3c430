/*
 * Turns the shared command line into ExampleOptions, then hands the scene to the window loop or to
 * the offscreen loop below. Bad options end the run with status 2 before any GL context exists.
 * Offscreen, the order is fixed: make a context, load the scene, draw with a constant time step,
 * read the last picture back, unload. programName is set before parsing because the error printers
 * read it from file state.
 */
#include "Example.h"

#include "Offscreen.h"

#include <Engine/Engine.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const char Usage[] = "Usage: %s [--headless --out FILE.png] [--frames N] [--size WxH]\n"
                     "       [--assets DIR]\n"
                     "Shows the example in a window (Q or Esc quits), or with --headless draws\n"
                     "it without a display and writes the last picture to FILE.png.\n";

const char *programName = "";

int UsageError(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", programName, what);
    std::fprintf(stderr, Usage, programName);
    return 2;
}

// The engine's loaders report through the message box; a console program prints instead.
void PrintMessage(const char *text, const char *caption)
{
    std::fprintf(stderr, "%s: %s: %s\n", programName, caption, text);
}

bool ParseSize(const char *text, int &width, int &height)
{
    char *end = nullptr;
    const long w = std::strtol(text, &end, 10);
    if (*end != 'x')
        return false;
    const long h = std::strtol(end + 1, &end, 10);
    // Missing digits need no check of their own: strtol returns 0 for them, so "x240" and "320x"
    // fail the lower bound.
    if (*end != 0 || w < 1 || h < 1 || w > 4096 || h > 4096)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

} // namespace

int RunExample(int argc, char **argv, ExampleScene &scene)
{
    ExampleOptions options;
    const char *slash = std::strrchr(argv[0], '/');
    options.program = programName = slash ? slash + 1 : argv[0];
    options.assets = EXAMPLE_ASSETS;
    for (int i = 1; i < argc; ++i)
    {
        // An option missing its value matches no branch and ends in the final else.
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--help"))
        {
            std::printf(Usage, programName);
            return 0;
        }
        if (!std::strcmp(argv[i], "--headless"))
            options.headless = true;
        else if (!std::strcmp(argv[i], "--out") && hasValue)
            options.out = argv[++i];
        else if (!std::strcmp(argv[i], "--assets") && hasValue)
            options.assets = argv[++i];
        else if (!std::strcmp(argv[i], "--frames") && hasValue)
        {
            options.frames = std::atoi(argv[++i]);
            // atoi gives 0 for text without a leading number, so this refuses that as well.
            if (options.frames < 1)
                return UsageError("--frames needs a whole number from 1 up");
        }
        else if (!std::strcmp(argv[i], "--size") && hasValue)
        {
            if (!ParseSize(argv[++i], options.width, options.height))
                return UsageError("--size needs WIDTHxHEIGHT, each 1 to 4096");
        }
        else
            return UsageError("unknown or incomplete option");
    }
    // True when just one of the two was given.
    if (options.headless != !options.out.empty())
        return UsageError("--headless and --out FILE.png go together");

    SetMessageBoxHandler(PrintMessage);
    if (!options.headless)
        return RunInWindow(options, scene);
    // In a window 0 means no limit, but here it would draw nothing.
    if (options.frames == 0)
        options.frames = 60;
    return RunOffscreen(options, scene);
}

int RunOffscreen(const ExampleOptions &options, ExampleScene &scene)
{
    OffscreenContext gl;
    // Load may run only after Create has made the context current, which the order of the ||
    // ensures.
    if (!gl.Create(options.program, options.width, options.height) || !scene.Load(options.assets))
        return 1;
    for (int frame = 0; frame < options.frames; ++frame)
        scene.Draw(1.0f / 30, options.width, options.height);
    // Read back before Unload; a failure is reported after it, so Unload runs either way while the
    // context is still current.
    const bool written = WritePicture(options.out.c_str(), options.width, options.height);
    scene.Unload();
    if (!written)
    {
        std::fprintf(stderr, "%s: cannot write %s\n", options.program, options.out.c_str());
        return 1;
    }
    return 0;
}
