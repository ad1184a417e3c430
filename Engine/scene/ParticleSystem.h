// An emitter of short-lived, textured, additively blended square sprites kept in a fixed
// pool. The host advances it with Update(now, 2, 0) once per picture and draws it with Render,
// directly or through a frame (a frame draws it but never advances it).
#pragma once

#include <Engine/Export.h>
#include <Engine/math/Vector.h>
#include <Engine/scene/Object.h>

#include <cstdint>

class CEng_Particle_System;

class ENGINE_API CEng_Particle
{
public:
    // Everything zero (ParentSystem null): age 0 and life 0, so a particle that was never born
    // counts as alive, draws at size 0 and dies at its first step.
    CEng_Particle();
    CEng_Particle(const CEng_Particle &) = default;
    CEng_Particle &operator=(const CEng_Particle &) = default;
    ~CEng_Particle() = default;

    void Set_ParentSystem(CEng_Particle_System *system);
    // A new life from system's settings: 27 draws of the library's generator, in a fixed
    // order, and the clamps life 0.01-20, colour and opacity 0-1, size 0.1-100, speed 0-300.
    // step does not change the result.
    void Create(CEng_Particle_System *system, float step);
    // Advances by step seconds; false when the particle dies in this step (it is then freed
    // and nothing else changes).
    bool Update(float step);

    CEng_Particle_System *ParentSystem;
    CEng_Vector3D PrevPosition;
    CEng_Vector3D Position;
    CEng_Vector3D Velocity; // units per second
    float Color[4];         // red, green, blue, alpha as glColor4fv takes them
    float ColorDelta[4];    // per second; the fourth is unused
    float Alpha;
    float AlphaDelta;
    float Size; // edge length of the square
    float SizeDelta;
    float Age; // seconds lived; -1 when free
    float Life;
};

class ENGINE_API CEng_Particle_System : public CEng_Object
{
public:
    CEng_Particle_System();
    // Copies share the pool. The pool is released with the last system that holds it
    // (destroyed, assigned over or given a new pool by Initialize). A frame releases a system
    // without running its destructor, so a host lets go of the pool first with Initialize(0).
    CEng_Particle_System(const CEng_Particle_System &other);
    CEng_Particle_System &operator=(const CEng_Particle_System &other);
    ~CEng_Particle_System();

    // A new pool of count unborn particles (none when count is not positive or the memory
    // cannot be had), in place of the earlier one. Required before Update and Render.
    // Particles belongs to the system: read and write the particles, never the pointer.
    void Initialize(int count);
    // mode 0 emits, 1 advances, 2 advances and then emits, any other does nothing. extra is a
    // number of particles to emit now beyond the rate. Time is in seconds and should not go
    // back: a step back counts as no time passed, and a negative amount emits nothing.
    bool Update(float time, int mode, float extra);
    // The no-argument base Update stays reachable (a no-op).
    using CEng_Object::Update;
    // Draws the living particles as squares in the X-Y plane of the current matrix. Leaves
    // blending off, lighting on and the blend function (GL_SRC_ALPHA, GL_ONE); depth testing,
    // the bound texture and the current colour are restored.
    bool Render() override;

    float Get_Location(int axis); // x, y, z for 0, 1, 2; 0 otherwise
    void Set_Location(float x, float y, float z);
    void Set_Texture(const char *fileName); // TextureId 0 when loading fails
    void Set_ParticlesPerSec(unsigned int rate);
    void Set_Velocity(float x, float y, float z);
    void Set_Size(float start, float end);
    void Set_Alpha(float start, float end);
    void Set_Speed(float speed);
    void Set_Angle(float degrees);
    // 0 Attracting, 1 Stopped; any other index does nothing.
    void Set_SystemFlag(int index, bool value);
    void Set_Color(float startRed, float startGreen, float startBlue, float endRed, float endGreen,
                   float endBlue);
    unsigned int Active_Particles();
    void Set_Life(float seconds);
    // Jitter of Random(min, max) / factor per spawn coordinate; min must not exceed max.
    // A factor of 0 becomes 1.
    void Set_Spread(int min, int max, float factor);
    // Stored as a fraction, capped at 100 percent; nothing reads it.
    void Set_Attraction(unsigned int percent);
    void Set_Gravity(float x, float y, float z);
    bool IsAttracting();
    bool IsStopped();

    bool Attracting; // particles are pulled towards Location
    bool Stopped;    // emission withheld and accumulated
    unsigned int TextureId;
    unsigned int ParticlesPerSec;
    unsigned int ActiveCount; // alive after the last advance
    std::uint32_t SpareWord;
    float LastTime;      // time of the last advancing Update
    float EmitRemainder; // emission amount carried to the next Update
    CEng_Particle *Particles;
    int ParticleCount;
    CEng_Vector3D PrevLocation; // emitter location at the last emission
    CEng_Vector3D Location;
    CEng_Vector3D Velocity; // per-axis scale of the launch direction
    float SizeStart, SizeVariation, SizeEnd;
    float AlphaStart, AlphaVariation, AlphaEnd;
    CEng_Vector3D ColorStart, ColorVariation, ColorEnd; // red, green, blue in x, y, z
    float Speed, SpeedVariation;
    float Life, LifeVariation; // seconds
    float Angle;               // half-angle in degrees of the launch cone around +X
    int SpreadMin, SpreadMax;
    float SpreadFactor;
    CEng_Vector3D Gravity; // units per second squared
    float Attraction;      // 0 to 1
};
