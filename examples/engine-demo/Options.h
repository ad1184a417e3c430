// The demo's command line.
#pragma once

#include <string>

struct DemoOptions
{
    bool headless = false;
    int frames = 0;  // stop after this many pictures; 0: run until told to quit
    std::string out; // headless: the PNG to write
    int width = 640;
    int height = 480;
    double fixedStep = 0;  // seconds of scene time per picture; 0: the real clock
    bool particles = true; // the fountain runs from the start
    std::string assets;    // the folder with the fonts, sprites and models
};

// Fills options from argv. Returns -1 when the demo should run, otherwise the exit status
// (0 after --help, 2 after a usage error, both already explained on the console).
int ParseOptions(int argc, char **argv, DemoOptions &options);
