// The particle system: births, the particle step, emission with its carried fraction, the
// shared pool and the additive sprite drawing.
#include <Engine/assets/Texture.h>
#include <Engine/math/Random.h>
#include <Engine/platform/GL.h>
#include <Engine/scene/ParticleSystem.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

namespace
{
constexpr float Pi = 3.1415927f;

// Strength of the pull towards the emitter, per unit of distance.
constexpr float AttractionFactor = 5;

// A value from -1 to 1: the first draw minus the second, over the largest draw.
float RandomTerm(RandomRun &draws)
{
    const int first = draws.Next();
    const int second = draws.Next();
    return float(first - second) / EngineRandMax;
}

float Varied(RandomRun &draws, float base, float variation)
{
    return base + RandomTerm(draws) * variation;
}

// Below lo gives lo, below hi stays, anything else (NaN included) gives hi.
float Clamp(float value, float lo, float hi)
{
    if (value < lo)
        return lo;
    if (value < hi)
        return value;
    return hi;
}

void Birth(CEng_Particle &particle, CEng_Particle_System &system, RandomRun &draws)
{
    particle.Age = 0;
    particle.Life = Clamp(Varied(draws, system.Life, system.LifeVariation), 0.01f, 20);

    particle.Color[0] = Varied(draws, system.ColorStart.x, system.ColorVariation.x);
    particle.Color[1] = Varied(draws, system.ColorStart.y, system.ColorVariation.y);
    particle.Color[2] = Varied(draws, system.ColorStart.z, system.ColorVariation.z);
    particle.Color[3] = 1.0f;
    for (int i = 0; i < 3; ++i)
        particle.Color[i] = Clamp(particle.Color[i], 0, 1);
    particle.ColorDelta[0] = (system.ColorEnd.x - particle.Color[0]) / particle.Life;
    particle.ColorDelta[1] = (system.ColorEnd.y - particle.Color[1]) / particle.Life;
    particle.ColorDelta[2] = (system.ColorEnd.z - particle.Color[2]) / particle.Life;

    particle.Alpha = Clamp(Varied(draws, system.AlphaStart, system.AlphaVariation), 0, 1);
    particle.AlphaDelta = (system.AlphaEnd - particle.Alpha) / particle.Life;
    particle.Size = Clamp(Varied(draws, system.SizeStart, system.SizeVariation), 0.1f, 100);
    particle.SizeDelta = (system.SizeEnd - particle.Size) / particle.Life;

    // Anywhere along the emitter's last move (and as far again behind it), per axis.
    const CEng_Vector3D &from = system.PrevLocation;
    particle.Position.x = from.x + RandomTerm(draws) * (system.Location.x - from.x);
    particle.Position.y = from.y + RandomTerm(draws) * (system.Location.y - from.y);
    particle.Position.z = from.z + RandomTerm(draws) * (system.Location.z - from.z);
    particle.Position.x += draws.Between(system.SpreadMin, system.SpreadMax) / system.SpreadFactor;
    particle.Position.y += draws.Between(system.SpreadMin, system.SpreadMax) / system.SpreadFactor;
    particle.Position.z += draws.Between(system.SpreadMin, system.SpreadMax) / system.SpreadFactor;
    // Later births of the same update start from Location itself.
    system.PrevLocation = system.Location;

    // A direction inside the cone of half-angle Angle around +X, scaled per axis.
    const float azimuth = RandomTerm(draws) * Pi * 2;
    const float polar = RandomTerm(draws) * system.Angle * Pi / 180;
    particle.Velocity.x = std::cos(polar) * system.Velocity.x;
    particle.Velocity.y = std::sin(polar) * std::cos(azimuth) * system.Velocity.y;
    particle.Velocity.z = std::sin(polar) * std::sin(azimuth) * system.Velocity.z;
    const float speed = Clamp(Varied(draws, system.Speed, system.SpeedVariation), 0, 300);
    particle.Velocity = particle.Velocity * speed;

    particle.Set_ParentSystem(&system);
}

// What a step of dt seconds adds to a particle's velocity under a system: its gravity over the
// step and, when it attracts, the pull towards its location. Worked out once for a whole pass.
struct Forces
{
    bool present = false; // a particle without a system moves freely
    CEng_Vector3D gravityStep;
    bool attracting = false;
    CEng_Vector3D location;
};

Forces ForcesOf(const CEng_Particle_System *system, float dt)
{
    Forces forces;
    if (system)
    {
        forces.present = true;
        forces.gravityStep = system->Gravity * dt;
        forces.attracting = system->Attracting;
        forces.location = system->Location;
    }
    return forces;
}

// One step of dt seconds under forces; false when the particle dies (it is then freed and
// nothing else changes).
inline bool Step(CEng_Particle &particle, const Forces &forces, float dt)
{
    particle.Age += dt;
    if (!(particle.Age < particle.Life))
    {
        particle.Age = -1;
        return false;
    }
    particle.PrevPosition = particle.Position;
    particle.Position = particle.Position + particle.Velocity * dt;
    if (forces.present)
    {
        particle.Velocity = particle.Velocity + forces.gravityStep;
        if (forces.attracting)
        {
            // Not normalised: the pull grows with the distance.
            const CEng_Vector3D towards = forces.location - particle.Position;
            particle.Velocity = particle.Velocity + towards * AttractionFactor * dt;
        }
    }
    // All four lanes alike, so that they go as one vector; the fourth is then overwritten.
    particle.Color[0] += dt * particle.ColorDelta[0];
    particle.Color[1] += dt * particle.ColorDelta[1];
    particle.Color[2] += dt * particle.ColorDelta[2];
    particle.Color[3] += dt * particle.ColorDelta[3];
    particle.Alpha += dt * particle.AlphaDelta;
    particle.Size += dt * particle.SizeDelta;
    particle.Color[3] = particle.Alpha;
    return true;
}

// A pool is one block: this header, then the particles. Copies of a system share the pool
// and its count of holders; the last holder to let go releases the block.
struct PoolHeader
{
    std::size_t holders;
};
static_assert(sizeof(PoolHeader) % alignof(CEng_Particle) == 0,
              "the particles must start aligned after the header");

PoolHeader *HeaderOf(CEng_Particle *particles)
{
    return reinterpret_cast<PoolHeader *>(particles) - 1;
}

// Null for a count that is not positive, or when the block cannot be had or sized.
CEng_Particle *NewPool(int count)
{
    if (count <= 0)
        return nullptr;
    if (std::size_t(count) > (SIZE_MAX - sizeof(PoolHeader)) / sizeof(CEng_Particle))
        return nullptr;
    void *block = ::operator new(sizeof(PoolHeader) + std::size_t(count) * sizeof(CEng_Particle),
                                 std::nothrow);
    if (!block)
        return nullptr;
    PoolHeader *header = new (block) PoolHeader{1};
    CEng_Particle *particles = reinterpret_cast<CEng_Particle *>(header + 1);
    for (int i = 0; i < count; ++i)
        new (particles + i) CEng_Particle();
    return particles;
}

void HoldPool(CEng_Particle *particles)
{
    if (particles)
        ++HeaderOf(particles)->holders;
}

// Particles are trivially destructible, so releasing the block is all there is to do.
void ReleasePool(CEng_Particle *particles)
{
    if (particles && --HeaderOf(particles)->holders == 0)
        ::operator delete(HeaderOf(particles));
}

// The whole particles in a non-negative amount, saturated at the largest count.
unsigned int WholeParticles(float amount)
{
    return amount < 4294967296.0f ? static_cast<unsigned int>(amount) : UINT32_MAX;
}

// How many particles an emission over dt seconds births, carrying what is left to the next
// one; with none, the emitter's move is used up all the same.
unsigned int Emission(CEng_Particle_System &system, float dt, float extra)
{
    float amount = system.ParticlesPerSec * dt + system.EmitRemainder + extra;
    // A negative extra owes nothing to later updates.
    if (!(amount > 0))
        amount = 0;
    unsigned int count = 0;
    if (system.Stopped)
    {
        // Withheld whole, to come out in one burst once the flag is cleared.
        system.EmitRemainder = amount;
    }
    else
    {
        count = WholeParticles(amount);
        // Only the fraction carries over; what the free slots cannot take is dropped.
        system.EmitRemainder = amount - float(count);
    }
    if (count == 0)
        system.PrevLocation = system.Location;
    return count;
}

// One pass over the pool: with advance, every living particle takes a step of dt seconds (and
// the survivors are counted); births go to the free slots, lowest first, until they are used
// up. This is what stepping the whole pool and then birthing would give, in one pass: a birth
// neither reads nor changes anything a step reads, and the draws come in the same order.
//
// The particles are stepped against the system that advances them rather than each one's
// ParentSystem: with a shared pool the system that gave birth may be gone already, and a copy
// carries the same settings.
template <bool Advance> void Pass(CEng_Particle_System &system, float dt, unsigned int births)
{
    RandomRun draws;
    const Forces forces = ForcesOf(&system, dt);
    CEng_Particle *const particles = system.Particles;
    const int count = system.ParticleCount;
    unsigned int stepped = 0;
    int i = 0;
    for (; i < count && births != 0; ++i)
    {
        CEng_Particle &particle = particles[i];
        if (Advance && particle.Age >= 0 && Step(particle, forces, dt))
            ++stepped;
        else if (particle.Age < 0)
        {
            Birth(particle, system, draws);
            --births;
        }
    }
    // The rest of the pool only moves on.
    for (; Advance && i < count; ++i)
        if (particles[i].Age >= 0 && Step(particles[i], forces, dt))
            ++stepped;
    system.ActiveCount += stepped;
}

void DrawSprite(const CEng_Particle &particle)
{
    const float h = particle.Size / 2;
    const CEng_Vector3D &at = particle.Position;
    glColor4fv(particle.Color);
    glBegin(GL_TRIANGLE_STRIP);
    // The texture runs from s = 1 on the left to s = 0 on the right.
    glTexCoord2d(1, 1);
    glVertex3f(at.x - h, at.y + h, at.z);
    glTexCoord2d(0, 1);
    glVertex3f(at.x + h, at.y + h, at.z);
    glTexCoord2d(1, 0);
    glVertex3f(at.x - h, at.y - h, at.z);
    glTexCoord2d(0, 0);
    glVertex3f(at.x + h, at.y - h, at.z);
    glEnd();
}
} // namespace

CEng_Particle::CEng_Particle()
    : ParentSystem(nullptr), Color{0, 0, 0, 0}, ColorDelta{0, 0, 0, 0}, Alpha(0), AlphaDelta(0),
      Size(0), SizeDelta(0), Age(0), Life(0)
{
}

void CEng_Particle::Set_ParentSystem(CEng_Particle_System *system)
{
    ParentSystem = system;
}

void CEng_Particle::Create(CEng_Particle_System *system, float)
{
    RandomRun draws;
    Birth(*this, *system, draws);
}

bool CEng_Particle::Update(float step)
{
    return Step(*this, ForcesOf(ParentSystem, step), step);
}

CEng_Particle_System::CEng_Particle_System()
    : Attracting(false), Stopped(false), TextureId(0), ParticlesPerSec(0), ActiveCount(0),
      SpareWord(0), LastTime(0), EmitRemainder(0), Particles(nullptr), ParticleCount(0),
      SizeStart(0), SizeVariation(0), SizeEnd(0), AlphaStart(0), AlphaVariation(0), AlphaEnd(0),
      Speed(0), SpeedVariation(0), Life(0), LifeVariation(0), Angle(0), SpreadMin(0), SpreadMax(0),
      SpreadFactor(1.0f), Attraction(0)
{
}

CEng_Particle_System::CEng_Particle_System(const CEng_Particle_System &other)
    : CEng_Particle_System()
{
    *this = other;
}

CEng_Particle_System &CEng_Particle_System::operator=(const CEng_Particle_System &other)
{
    if (this == &other)
        return *this;
    HoldPool(other.Particles);
    ReleasePool(Particles);
    CEng_Object::operator=(other);
    Attracting = other.Attracting;
    Stopped = other.Stopped;
    TextureId = other.TextureId;
    ParticlesPerSec = other.ParticlesPerSec;
    ActiveCount = other.ActiveCount;
    SpareWord = other.SpareWord;
    LastTime = other.LastTime;
    EmitRemainder = other.EmitRemainder;
    Particles = other.Particles;
    ParticleCount = other.ParticleCount;
    PrevLocation = other.PrevLocation;
    Location = other.Location;
    Velocity = other.Velocity;
    SizeStart = other.SizeStart;
    SizeVariation = other.SizeVariation;
    SizeEnd = other.SizeEnd;
    AlphaStart = other.AlphaStart;
    AlphaVariation = other.AlphaVariation;
    AlphaEnd = other.AlphaEnd;
    ColorStart = other.ColorStart;
    ColorVariation = other.ColorVariation;
    ColorEnd = other.ColorEnd;
    Speed = other.Speed;
    SpeedVariation = other.SpeedVariation;
    Life = other.Life;
    LifeVariation = other.LifeVariation;
    Angle = other.Angle;
    SpreadMin = other.SpreadMin;
    SpreadMax = other.SpreadMax;
    SpreadFactor = other.SpreadFactor;
    Gravity = other.Gravity;
    Attraction = other.Attraction;
    return *this;
}

CEng_Particle_System::~CEng_Particle_System()
{
    ReleasePool(Particles);
}

void CEng_Particle_System::Initialize(int count)
{
    CEng_Particle *pool = NewPool(count);
    ReleasePool(Particles);
    Particles = pool;
    ParticleCount = pool ? count : 0;
}

bool CEng_Particle_System::Update(float time, int mode, float extra)
{
    float dt = time - LastTime;
    // Time running back counts as no time passed, so no particle grows younger.
    if (!(dt > 0))
        dt = 0;
    if (mode == 0)
    {
        Pass<false>(*this, dt, Emission(*this, dt, extra));
    }
    else if (mode == 1 || mode == 2)
    {
        LastTime = time;
        ActiveCount = 0;
        Pass<true>(*this, dt, mode == 2 ? Emission(*this, dt, extra) : 0);
    }
    return true;
}

bool CEng_Particle_System::Render()
{
    glPushAttrib(GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_PIXEL_MODE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE); // additive
    glEnable(GL_BLEND);
    // GL_TEXTURE_2D is left as the caller has it: it decides whether sprites are textured.
    glBindTexture(GL_TEXTURE_2D, TextureId);
    for (int i = 0; i < ParticleCount; ++i)
    {
        CEng_Particle &particle = Particles[i];
        particle.Color[3] = particle.Alpha;
        if (particle.Age >= 0)
            DrawSprite(particle);
    }
    // Blending and lighting are outside the pushed bits: the pop leaves blending off and
    // lighting on whatever they were before, and keeps the blend function.
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPopAttrib();
    return true;
}

float CEng_Particle_System::Get_Location(int axis)
{
    switch (axis)
    {
    case 0:
        return Location.x;
    case 1:
        return Location.y;
    case 2:
        return Location.z;
    default:
        return 0;
    }
}

void CEng_Particle_System::Set_Location(float x, float y, float z)
{
    Location.Set(x, y, z);
}

void CEng_Particle_System::Set_Texture(const char *fileName)
{
    TextureId = LoadGLTexture(fileName);
}

void CEng_Particle_System::Set_ParticlesPerSec(unsigned int rate)
{
    ParticlesPerSec = rate;
}

void CEng_Particle_System::Set_Velocity(float x, float y, float z)
{
    Velocity.Set(x, y, z);
}

void CEng_Particle_System::Set_Size(float start, float end)
{
    SizeStart = start;
    SizeEnd = end;
}

void CEng_Particle_System::Set_Alpha(float start, float end)
{
    AlphaStart = start;
    AlphaEnd = end;
}

void CEng_Particle_System::Set_Speed(float speed)
{
    Speed = speed;
}

void CEng_Particle_System::Set_Angle(float degrees)
{
    Angle = degrees;
}

void CEng_Particle_System::Set_SystemFlag(int index, bool value)
{
    if (index == 0)
        Attracting = value;
    else if (index == 1)
        Stopped = value;
}

void CEng_Particle_System::Set_Color(float startRed, float startGreen, float startBlue,
                                     float endRed, float endGreen, float endBlue)
{
    ColorStart.Set(startRed, startGreen, startBlue);
    ColorEnd.Set(endRed, endGreen, endBlue);
}

unsigned int CEng_Particle_System::Active_Particles()
{
    return ActiveCount;
}

void CEng_Particle_System::Set_Life(float seconds)
{
    Life = seconds;
}

void CEng_Particle_System::Set_Spread(int min, int max, float factor)
{
    SpreadMin = min;
    SpreadMax = max;
    SpreadFactor = factor == 0 ? 1.0f : factor;
}

void CEng_Particle_System::Set_Attraction(unsigned int percent)
{
    Attraction = float(percent < 100 ? percent : 100) / 100;
}

void CEng_Particle_System::Set_Gravity(float x, float y, float z)
{
    Gravity.Set(x, y, z);
}

bool CEng_Particle_System::IsAttracting()
{
    return Attracting;
}

bool CEng_Particle_System::IsStopped()
{
    return Stopped;
}
