// Setting up and firing the particle systems.
#include "Effects.h"

#include "Picture.h"
#include "RemotePlayer.h"

#include <GL/gl.h>

namespace arena
{

namespace
{

constexpr float MuzzleHeight = 0.55f;
constexpr float TracerParticles = 24;
constexpr float BurstParticles = 40;

// What both effects share: sprites that fade out and shrink, emitted only on demand.
void Common(CEng_Particle_System &system, int pool)
{
    system.Initialize(pool);
    system.Set_ParticlesPerSec(0);
    system.Set_Alpha(1.0f, 0.0f);
    system.Set_Velocity(1, 1, 1);
    system.Set_Gravity(0, 0, 0);
    system.Set_SystemFlag(1, false);
}

// A narrow, fast cone along the frame's +X: the line of fire.
void SetUpTracer(CEng_Particle_System &system)
{
    Common(system, 64);
    system.Set_Life(0.35f);
    system.LifeVariation = 0.05f;
    system.Set_Size(0.45f, 0.15f);
    system.Set_Color(1.0f, 0.95f, 0.6f, 1.0f, 0.45f, 0.1f);
    system.Set_Speed(30);
    system.SpeedVariation = 6;
    system.Set_Angle(2);
    system.Set_Spread(-10, 10, 100);
}

// Every direction, slower, hot colours: something was hit.
void SetUpBurst(CEng_Particle_System &system)
{
    Common(system, 96);
    system.Set_Life(0.6f);
    system.LifeVariation = 0.15f;
    system.Set_Size(0.6f, 0.2f);
    system.Set_Color(1.0f, 0.6f, 0.1f, 0.8f, 0.1f, 0.05f);
    system.Set_Speed(3.5f);
    system.SpeedVariation = 1.5f;
    system.Set_Angle(180);
    system.Set_Spread(-20, 20, 80);
}

} // namespace

Effects::Effects()
{
    for (int i = 0; i < Slots; ++i)
    {
        SetUpTracer(tracers[i]);
        SetUpBurst(bursts[i]);
        tracerFrames[i].AddObject(&tracers[i]);
        burstFrames[i].AddObject(&bursts[i]);
    }
}

Effects::~Effects()
{
    for (int i = 0; i < Slots; ++i)
        tracerFrames[i].Objects = burstFrames[i].Objects = nullptr;
}

bool Effects::Load(const std::string &spriteFile)
{
    for (int i = 0; i < Slots; ++i)
    {
        tracers[i].Set_Texture(spriteFile.c_str());
        bursts[i].Set_Texture(spriteFile.c_str());
        if (!tracers[i].TextureId || !bursts[i].TextureId)
            return false;
    }
    return true;
}

void Effects::Shot(int id, float x, float z, float heading, float now)
{
    if (id < 0 || id >= Slots)
        return;
    Place(tracerFrames[id], x, MuzzleHeight, z);
    tracerFrames[id].Orientation = Facing(heading);
    tracers[id].Update(now, 2, TracerParticles);
}

void Effects::Hit(int id, float x, float z, float now)
{
    if (id < 0 || id >= Slots)
        return;
    Place(burstFrames[id], x, MuzzleHeight, z);
    bursts[id].Update(now, 2, BurstParticles);
}

void Effects::Advance(float now)
{
    for (int i = 0; i < Slots; ++i)
    {
        tracers[i].Update(now, 1, 0);
        bursts[i].Update(now, 1, 0);
    }
}

void Effects::Draw()
{
    // The systems bind their sprite but leave texturing to the caller.
    glEnable(GL_TEXTURE_2D);
    for (int i = 0; i < Slots; ++i)
    {
        DrawTree(&tracerFrames[i]);
        DrawTree(&burstFrames[i]);
    }
    glDisable(GL_TEXTURE_2D);
}

} // namespace arena
