// Shots and hits as particles. Each vehicle has a tracer that streams along its line of fire
// and a burst that flies apart where it is hit; both sit in frames of their own, placed when
// the shot or hit happens, so that the particles keep flying where they started.
#pragma once

#include <Engine/Engine.h>

#include <string>

namespace arena
{

class Effects
{
public:
    Effects();
    // Takes the systems off their frames, which would otherwise release them.
    ~Effects();
    Effects(const Effects &) = delete;
    Effects &operator=(const Effects &) = delete;

    // Loads the particle sprite (the GL context must be current); false when it cannot.
    bool Load(const std::string &spriteFile);
    void Shot(int id, float x, float z, float heading, float now);
    void Hit(int id, float x, float z, float now);
    // Moves every particle on to time now (seconds since the start).
    void Advance(float now);
    void Draw();

private:
    static constexpr int Slots = 10; // one per user id

    CEng_Particle_System tracers[Slots], bursts[Slots];
    CEng_Frame tracerFrames[Slots], burstFrames[Slots];
};

} // namespace arena
