// One running demo as both front ends drive it: the scene, the overlay, the clock and the
// keys. The window and the headless renderer differ only in where the pictures go.
#pragma once

#include "FrameRate.h"
#include "Overlay.h"
#include "Scene.h"

#include <string>

class Demo
{
public:
    // fixedStep is the scene time per picture, or 0 to follow the real clock.
    Demo(double fixedStep, bool particles);

    // Loads the assets from their folder; needs the GL context current.
    bool Load(const std::string &folder);
    // Advances by one picture (realSeconds is the time since the last one) and draws it.
    void Picture(double realSeconds, int width, int height);

    enum class KeyResult
    {
        Handled,
        Ignored,
        Quit
    };
    KeyResult Key(unsigned char key);

private:
    double fixedStep;
    bool paused = false;
    FrameRate rate;
    Scene scene;
    Overlay overlay;
};
