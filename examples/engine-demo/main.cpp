// engine-demo: a host program that shows every part of the engine at work, in a window or,
// with --headless, as a PNG picture drawn without a display.
#include "Headless.h"
#include "Options.h"
#include "Window.h"

#include <Engine/Engine.h>

#include <cstdio>

namespace
{

// The engine's loaders report through the message box; a console program prints instead.
void PrintMessage(const char *text, const char *caption)
{
    std::fprintf(stderr, "engine-demo: %s: %s\n", caption, text);
}

} // namespace

int main(int argc, char **argv)
{
    DemoOptions options;
    options.assets = ENGINE_DEMO_ASSETS;
    if (const int status = ParseOptions(argc, argv, options); status >= 0)
        return status;

    SetMessageBoxHandler(PrintMessage);
    return options.headless ? RunHeadless(options) : RunWindow(options);
}
