// The clock and the keys around the scene and its overlay.
#include "Demo.h"

#include <algorithm>

namespace
{
// A stalled window (dragged, or stopped in a debugger) should not make the scene jump.
constexpr double LongestStep = 0.1;
constexpr unsigned char Escape = 27;
} // namespace

Demo::Demo(double fixedStep, bool particles) : fixedStep(fixedStep)
{
    scene.SetFountain(particles);
}

bool Demo::Load(const std::string &folder)
{
    return scene.Load(folder) && overlay.Load(folder);
}

void Demo::Picture(double realSeconds, int width, int height)
{
    const bool fixed = fixedStep > 0;
    rate.Tick(fixed ? fixedStep : realSeconds);
    scene.Advance(paused ? 0 : fixed ? fixedStep : std::min(realSeconds, LongestStep));
    scene.Draw(width, height);
    overlay.Draw(rate.PerSecond(), paused);
}

Demo::KeyResult Demo::Key(unsigned char key)
{
    switch (key)
    {
    case 'p':
    case 'P':
    case ' ':
        paused = !paused;
        return KeyResult::Handled;
    case 's':
    case 'S':
        scene.SetFountain(!scene.FountainOn());
        return KeyResult::Handled;
    case 'q':
    case 'Q':
    case Escape:
        return KeyResult::Quit;
    default:
        return KeyResult::Ignored;
    }
}
