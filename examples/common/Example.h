// What the small example programs share: each is one scene, shown in a window of its own
// (GLUT) or, with --headless, drawn offscreen (EGL) into a PNG without any display. The
// scene itself is all that differs between the examples.
#pragma once

#include <string>

class ExampleScene
{
public:
    virtual ~ExampleScene() = default;
    // With the GL context current, before the first picture; assets is the folder with the
    // engine's default font and sprite. False ends the program.
    virtual bool Load(const std::string &assets) = 0;
    // Draws one picture of width x height pixels, seconds after the previous one.
    virtual void Draw(float seconds, int width, int height) = 0;
    // With the GL context still current, after the last picture.
    virtual void Unload() {}
};

struct ExampleOptions
{
    const char *program = "";
    bool headless = false;
    int frames = 0;  // pictures to draw; 0 in a window: until closed
    std::string out; // headless: the PNG to write
    int width = 320;
    int height = 240;
    std::string assets;
};

// Runs scene as the command line asks:
//   PROGRAM [--headless --out FILE.png] [--frames N] [--size WxH] [--assets DIR]
// Headless runs draw 60 pictures unless told otherwise, each 1/30 s after the previous one, so
// every run draws the same picture. Returns the exit status.
int RunExample(int argc, char **argv, ExampleScene &scene);

// The two halves RunExample chooses between.
int RunInWindow(const ExampleOptions &options, ExampleScene &scene);
int RunOffscreen(const ExampleOptions &options, ExampleScene &scene);
