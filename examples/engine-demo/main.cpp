// engine-demo: a host program that shows every part of the engine at work, in a window or,
// with --headless, as a PNG picture drawn without a display.
#include "Headless.h"
#include "Options.h"
#include "Window.h"

#include <Engine/Engine.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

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

    // The model names its texture relative to the folder the program runs in, so the demo
    // works in its asset folder; the picture's path is taken from where it was started.
    std::error_code error;
    if (!options.out.empty())
        options.out = std::filesystem::absolute(options.out, error).string();
    std::filesystem::current_path(options.assets, error);
    if (error)
    {
        std::fprintf(stderr, "engine-demo: cannot use the asset folder %s: %s\n",
                     options.assets.c_str(), error.message().c_str());
        return 1;
    }

    SetMessageBoxHandler(PrintMessage);
    return options.headless ? RunHeadless(options) : RunWindow(options);
}
