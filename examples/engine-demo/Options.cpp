// Parsing and checking the demo's command line.
#include "Options.h"

#include "ArgumentValues.h"

#include <cstdio>
#include <cstdlib>

namespace
{

const char Usage[] =
    "Usage: engine-demo [--frames N] [--size WxH] [--fixed-step SECONDS] [--no-particles]\n"
    "                   [--assets DIR] [--headless --out FILE.png]\n"
    "Shows the engine at work: spinning boxes in a frame tree, a particle fountain, a\n"
    "textured MS3D model turning through interpolated keys, and text over the scene.\n"
    "\n"
    "  --headless            draw offscreen, without a display, and write the last\n"
    "                        picture to the PNG file given with --out\n"
    "  --out FILE.png        where --headless writes its picture\n"
    "  --frames N            stop after N pictures (headless default 60; in a window\n"
    "                        the default is to run until Q)\n"
    "  --size WxH            picture size in pixels (default 640x480)\n"
    "  --fixed-step SECONDS  advance the scene by this much per picture instead of by\n"
    "                        the real clock, so that every run draws the same pictures\n"
    "                        (headless default 1/30 s)\n"
    "  --no-particles        start with the fountain switched off\n"
    "  --assets DIR          the folder holding the demo's generated assets\n"
    "                        (default: where the build put them)\n"
    "  --help                show this text\n"
    "\n"
    "Keys in the window: P or space pauses, S switches the particles on and off,\n"
    "Q or Esc quits.\n";

// Two seconds of scene time together: 60 pictures of 1/30 s each.
constexpr int DefaultHeadlessFrames = 60;
constexpr double DefaultHeadlessStep = 1.0 / 30;

// Returns the exit status for a usage error, so ParseOptions can report and leave in one
// statement.
int UsageError(const char *message)
{
    std::fprintf(stderr, "engine-demo: %s\nTry 'engine-demo --help'.\n", message);
    return 2;
}

// A number of seconds, as a decimal or as a fraction such as 1/30.
bool ParseStep(const char *text, double &step)
{
    // end follows the last number read. For 1/30 it first stops at the slash, then after the 30,
    // and the value becomes about 0.033.
    char *end = nullptr;
    double value = std::strtod(text, &end);
    if (end != text && *end == '/')
    {
        const char *divisor = end + 1;
        const double d = std::strtod(divisor, &end);
        // A divisor without digits, zero or negative is refused before the division.
        if (end == divisor || d <= 0)
            return false;
        value /= d;
    }
    // The range applies to the quotient, so 20/4 passes as 5. Written as a negated "in range"
    // test, it also refuses NaN, which strtod accepts as text and which fails every comparison.
    // Text such as "/30" has no leading number and is caught by end == text.
    if (end == text || *end != '\0' || !(value > 0 && value <= 10))
        return false;
    step = value;
    return true;
}

} // namespace

// Works in two passes: the loop records each option as it comes, and the rules between options are
// checked only afterwards, so their order on the command line does not matter. A repeated option
// overrides the earlier one. After an error, options may already hold the values read before it.
int ParseOptions(int argc, char **argv, DemoOptions &options)
{
    bool framesGiven = false, stepGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Null when arg is the last word. The value is only looked at here; each option that takes
        // one steps i past it once accepted, or the loop would read it as an option.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--help")
        {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--headless")
            options.headless = true;
        else if (arg == "--no-particles")
            options.particles = false;
        else if (arg == "--frames")
        {
            // The null test must come first, because ParseInt reads its text unconditionally.
            if (!value || !ParseInt(value, 1, 1 << 30, options.frames))
                return UsageError("--frames needs a whole number from 1 up");
            framesGiven = true;
            ++i;
        }
        else if (arg == "--size")
        {
            if (!value || !ParseSize(value, options.width, options.height))
                return UsageError("--size needs WxH, each from 1 to 8192");
            ++i;
        }
        else if (arg == "--fixed-step")
        {
            if (!value || !ParseStep(value, options.fixedStep))
                return UsageError("--fixed-step needs seconds above 0 and up to 10, such as "
                                  "0.02 or 1/50");
            stepGiven = true;
            ++i;
        }
        else if (arg == "--out" || arg == "--assets")
        {
            if (!value)
                return UsageError((arg + " needs a value").c_str());
            (arg == "--out" ? options.out : options.assets) = value;
            ++i;
        }
        else
            return UsageError(("unknown argument " + arg).c_str());
    }
    if (options.headless)
    {
        // An empty path counts as none given.
        if (options.out.empty())
            return UsageError("--headless needs --out FILE.png");
        // The flags decide, not the fields' contents, so whatever frames held before parsing gives
        // way to the default unless --frames was present.
        if (!framesGiven)
            options.frames = DefaultHeadlessFrames;
        // Demo takes a step of 0 as "follow the real clock", so a headless run needs a positive
        // one to be repeatable.
        if (!stepGiven)
            options.fixedStep = DefaultHeadlessStep;
    }
    else if (!options.out.empty())
        return UsageError("--out only goes with --headless");
    return -1;
}
