// Pictures per second, measured over half a second at a time of whichever clock drives the
// program (the real one, or the fixed step that makes runs repeatable).
#pragma once

class FrameRate
{
public:
    // One picture that took this many seconds.
    void Tick(double seconds);
    // The last measurement; negative until the first half second is over.
    double PerSecond() const { return perSecond; }

private:
    int pictures = 0;
    double elapsed = 0;
    double perSecond = -1;
};
