// The particle system as numbers (births, clamps, emission, fading, motion, pool lifetime)
// and its Render against the GL call recorder.
#include "RecordedCalls.h"
#include "TgaFiles.h"

#include <Engine/math/Random.h>
#include <Engine/platform/GL.h>
#include <Engine/scene/ParticleSystem.h>

#include <CaseLabel.h>
#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// An update takes a time, a mode and a number of extra births; in mode 2 it first ages the pool
// and frees the dead, then fills free slots with what the rate and the extra ask for. Age tells a
// slot's state: -1 is free, 0 or more is in use. A new pool starts in use with Life 0, so many
// tests clear it with one update before counting. Tests that need exact random values run on a new
// thread, where the generator's state is known. Rendering is checked from the recorded GL calls.
int CountAlive(const CEng_Particle_System &system)
{
    int alive = 0;
    for (int i = 0; i < system.ParticleCount; ++i)
        alive += system.Particles[i].Age >= 0;
    return alive;
}

// A system whose unborn particles have been freed by one advance at time 0.
void StartCleared(CEng_Particle_System &system, int count)
{
    // Initialize leaves the slots at Age 0 and Life 0, so even an advance by no time ends them.
    // With no time elapsed and no extra births, nothing is emitted in their place.
    system.Initialize(count);
    system.Update(0, 2, 0);
}

// The first particle born by a system configured by configure.
CEng_Particle BornParticle(const std::function<void(CEng_Particle_System &)> &configure)
{
    // The single slot is freed by the advance and refilled by the one extra birth within the same
    // update. The returned copy outlives this system, so only its own numbers may be read.
    CEng_Particle_System system;
    configure(system);
    system.Initialize(1);
    system.Update(0, 2, 1);
    EXPECT_EQ(system.Particles[0].Age, 0);
    return system.Particles[0];
}

// Runs work on a new thread, whose generator starts from the unseeded state.
void OnFreshThread(const std::function<void()> &work)
{
    std::thread thread(work);
    thread.join();
}
} // namespace

TEST(ParticleEmissionTest, RateCarriesTheFractionFromUpdateToUpdate)
{
    CEng_Particle_System system;
    system.Set_Life(10);
    system.Set_ParticlesPerSec(10);
    StartCleared(system, 100);

    std::vector<int> births;
    std::vector<float> remainders;
    // Each step is 0.25 s at 10 a second, so 2.5 are due: 2 are born and 0.5 is kept, then 2.5 +
    // 0.5 gives 3 with nothing over. These values are exact in binary, so plain equality works.
    for (float time : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        const int before = CountAlive(system);
        system.Update(time, 2, 0);
        births.push_back(CountAlive(system) - before);
        remainders.push_back(system.EmitRemainder);
    }
    EXPECT_THAT(births, ElementsAre(2, 3, 2, 3));
    EXPECT_THAT(remainders, ElementsAre(0.5f, 0.0f, 0.5f, 0.0f));
}

TEST(ParticleEmissionTest, FirstUpdateFreesEveryUnbornParticleThenBirths)
{
    CEng_Particle_System system;
    system.Set_Life(1);
    system.Set_ParticlesPerSec(50);
    system.Initialize(100);
    EXPECT_EQ(CountAlive(system), 100) << "unborn particles count as alive";

    // Active_Particles counts the survivors of the advance, before any birth, so it is 0 although
    // 50 new particles now fill the first slots.
    system.Update(1, 2, 0);
    EXPECT_EQ(system.Active_Particles(), 0u);
    EXPECT_EQ(CountAlive(system), 50);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(system.Particles[i].Age, i < 50 ? 0 : -1) << "particle " << i;
}

TEST(ParticleEmissionTest, ModesChooseAdvanceAndEmission)
{
    // Ten unborn particles but the last, which is free; 2.5 particles are due. A born particle
    // has the system's life of 10, an unborn one 0.
    struct Case
    {
        int mode;
        float lastTime, firstAge, firstLife, lastAge, remainder;
    };
    // Mode 0 only emits: LastTime stays at 0 and the one free slot takes a birth. Mode 1 only
    // advances, mode 2 does both and mode 7 neither. Emitting takes 2 off the 2.5 due, even with a
    // single slot free, and carries 0.5.
    for (const Case c : {Case{0, 0, 0, 0, 0, 0.5f}, Case{1, 0.25f, -1, 0, -1, 0},
                         Case{2, 0.25f, 0, 10, -1, 0.5f}, Case{7, 0, 0, 0, -1, 0}})
    {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        CEng_Particle_System system;
        system.Set_Life(10);
        system.Set_ParticlesPerSec(10);
        system.Initialize(10);
        system.Particles[9].Age = -1;
        EXPECT_TRUE(system.Update(0.25f, c.mode, 0));

        EXPECT_EQ(system.LastTime, c.lastTime);
        EXPECT_EQ(system.Particles[0].Age, c.firstAge);
        EXPECT_EQ(system.Particles[0].Life, c.firstLife);
        EXPECT_EQ(system.Particles[9].Age, c.lastAge);
        EXPECT_EQ(system.EmitRemainder, c.remainder);
    }
}

TEST(ParticleEmissionTest, StoppedWithholdsThenReleasesOneBurst)
{
    CEng_Particle_System system;
    system.Set_Life(100);
    system.Set_ParticlesPerSec(4);
    StartCleared(system, 10);

    // Flag 1 stops births but not the count of what is due: 4 a second for 5 seconds makes 20, all
    // of it kept in EmitRemainder.
    system.Set_SystemFlag(1, true);
    for (int second = 1; second <= 5; ++second)
    {
        system.Update(float(second), 2, 0);
        EXPECT_EQ(CountAlive(system), 0);
        EXPECT_EQ(system.EmitRemainder, 4.0f * second);
    }
    system.Set_SystemFlag(1, false);
    system.Update(6, 2, 0);
    EXPECT_EQ(CountAlive(system), 10) << "24 due, as many as the pool can take";
    EXPECT_EQ(system.EmitRemainder, 0) << "what did not fit is dropped";
}

TEST(ParticleEmissionTest, ExtraBirthsAtAnEmitterThatHasNotMoved)
{
    CEng_Particle_System system;
    system.Set_Life(10);
    system.Set_Location(1, 2, 3);
    // Clearing leaves no pending move from the origin, so the births below have nothing to spread
    // along and, with no spread set, land exactly on the emitter.
    StartCleared(system, 10);
    system.Update(0, 2, 3);
    ASSERT_EQ(CountAlive(system), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(system.Particles[i].Position.x, 1);
        EXPECT_EQ(system.Particles[i].Position.y, 2);
        EXPECT_EQ(system.Particles[i].Position.z, 3);
    }
}

TEST(ParticleEmissionTest, OnlyTheFirstBirthAfterAMoveIsSpreadAlongIt)
{
    CEng_Particle_System system;
    system.Set_Life(10);
    system.Set_Spread(-2, 2, 2);
    StartCleared(system, 50);
    system.Set_Location(10, 0, 0);
    system.Update(0, 2, 50);

    // The first birth lands at 0 plus up to 10 either way, with jitter of up to 1, hence -11 to
    // 11. It also uses up the move, so the others start from 10.
    const float first = system.Particles[0].Position.x;
    EXPECT_GE(first, -11);
    EXPECT_LE(first, 11);
    for (int i = 1; i < 50; ++i)
    {
        // A spread of (-2, 2, 2) draws a whole number from -2 to 2 and divides it by 2, giving -1,
        // -0.5, 0, 0.5 or 1.
        const CEng_Vector3D &at = system.Particles[i].Position;
        const float jitter = at.x - 10;
        EXPECT_GE(jitter, -1);
        EXPECT_LE(jitter, 1);
        EXPECT_EQ(std::fmod(jitter * 2, 1.0f), 0) << "jitter comes in halves";
    }
    EXPECT_EQ(system.PrevLocation.x, 10);
}

TEST(ParticleEmissionTest, TimeRunningBackAgesNothingAndEmitsNothing)
{
    CEng_Particle_System system;
    system.Set_Life(10);
    system.Set_ParticlesPerSec(10);
    StartCleared(system, 10);
    system.Update(1, 2, 0);
    const int alive = CountAlive(system);
    // Neither the half second backwards, worth -5 births at this rate, nor the -5 extra may end up
    // as a negative remainder, which would hold back later births.
    system.Update(0.5f, 2, -5);
    EXPECT_EQ(CountAlive(system), alive);
    EXPECT_EQ(system.Particles[0].Age, 0);
    EXPECT_EQ(system.EmitRemainder, 0);
}

namespace
{
// One configuration and a value it leads to in a newborn particle: configure runs before the pool
// is created, and read picks the number that is compared with expected.
struct ClampCase
{
    const char *label;
    std::function<void(CEng_Particle_System &)> configure;
    std::function<float(const CEng_Particle &)> read;
    float expected;
};

class ParticleClampTest : public ::testing::TestWithParam<ClampCase>
{
};

} // namespace

TEST_P(ParticleClampTest, BirthValuesAreClamped)
{
    EXPECT_FLOAT_EQ(GetParam().read(BornParticle(GetParam().configure)), GetParam().expected);
}

// Together the rows give the ranges a newborn is held to: life 0.01 to 20, size 0.1 to 100, alpha
// and colour components 0 to 1. A speed of 1000 launches along x at 300, and one of -5 at 0.
INSTANTIATE_TEST_SUITE_P(
    Births, ParticleClampTest,
    ::testing::Values(
        ClampCase{"LongLife", [](CEng_Particle_System &s) { s.Set_Life(30); },
                  [](const CEng_Particle &p) { return p.Life; }, 20},
        ClampCase{"NoLife", [](CEng_Particle_System &s) { s.Set_Life(0); },
                  [](const CEng_Particle &p) { return p.Life; }, 0.01f},
        ClampCase{"NoSize", [](CEng_Particle_System &s) { s.Set_Size(0, 0); },
                  [](const CEng_Particle &p) { return p.Size; }, 0.1f},
        ClampCase{"HugeSize", [](CEng_Particle_System &s) { s.Set_Size(500, 500); },
                  [](const CEng_Particle &p) { return p.Size; }, 100},
        ClampCase{"OpaqueBeyondOne", [](CEng_Particle_System &s) { s.Set_Alpha(2, 0); },
                  [](const CEng_Particle &p) { return p.Alpha; }, 1},
        ClampCase{"NegativeAlpha", [](CEng_Particle_System &s) { s.Set_Alpha(-1, 0); },
                  [](const CEng_Particle &p) { return p.Alpha; }, 0},
        ClampCase{"RedBeyondOne", [](CEng_Particle_System &s) { s.Set_Color(2, 0, 0, 0, 0, 0); },
                  [](const CEng_Particle &p) { return p.Color[0]; }, 1},
        ClampCase{"NegativeGreen", [](CEng_Particle_System &s) { s.Set_Color(0, -1, 0, 0, 0, 0); },
                  [](const CEng_Particle &p) { return p.Color[1]; }, 0},
        ClampCase{"FullAlphaInColor", [](CEng_Particle_System &) {},
                  [](const CEng_Particle &p) { return p.Color[3]; }, 1},
        ClampCase{"FastLaunch",
                  [](CEng_Particle_System &s)
                  {
                      s.Set_Velocity(1, 1, 1);
                      s.Set_Speed(1000);
                  },
                  [](const CEng_Particle &p) { return p.Velocity.x; }, 300},
        ClampCase{"BackwardsLaunch",
                  [](CEng_Particle_System &s)
                  {
                      s.Set_Velocity(1, 1, 1);
                      s.Set_Speed(-5);
                  },
                  [](const CEng_Particle &p) { return p.Velocity.x; }, 0}),
    ByLabel());

TEST(ParticleBirthTest, UsesTwentySevenDrawsInTheirOrder)
{
    std::vector<int> draws;
    OnFreshThread(
        [&]
        {
            for (int i = 0; i < 28; ++i)
                draws.push_back(EngineRand());
        });
    // A variation term is the difference of two consecutive draws over 32767, so draws from 0 to
    // 32767 put it between -1 and 1. Life 5 with variation 1 thus falls between 4 and 6.
    auto term = [&](int first) { return float(draws[first] - draws[first + 1]) / 32767; };

    CEng_Particle_System system;
    system.Life = 5;
    system.LifeVariation = 1;
    system.ColorStart.Set(0.5f, 0.5f, 0.5f);
    system.ColorVariation.Set(0.1f, 0.2f, 0.3f);
    system.AlphaStart = 0.5f;
    system.AlphaVariation = 0.25f;
    system.SizeStart = 2;
    system.SizeVariation = 1;
    system.Location.Set(4, 8, 12);
    system.Set_Spread(-3, 3, 2);
    system.Angle = 30;
    system.Velocity.Set(1, 2, 3);
    system.Speed = 10;
    system.SpeedVariation = 2;

    CEng_Particle particle;
    int next = 0;
    OnFreshThread(
        [&]
        {
            particle.Create(&system, 0.5f);
            next = EngineRand();
        });
    EXPECT_EQ(next, draws[27]) << "a birth takes exactly 27 draws";

    // Draws are used in pairs for life, three colours, alpha, size and three positions, then
    // singly for three jitters, then in pairs again for azimuth, polar angle and speed: 18 + 3 + 6
    // = 27. Reordering any of them would hand later values different draws.
    const float life = 5 + term(0) * 1;
    EXPECT_FLOAT_EQ(particle.Life, life);
    EXPECT_EQ(particle.Age, 0);
    EXPECT_FLOAT_EQ(particle.Color[0], 0.5f + term(2) * 0.1f);
    EXPECT_FLOAT_EQ(particle.Color[1], 0.5f + term(4) * 0.2f);
    EXPECT_FLOAT_EQ(particle.Color[2], 0.5f + term(6) * 0.3f);
    EXPECT_FLOAT_EQ(particle.ColorDelta[0], (0 - particle.Color[0]) / life);
    EXPECT_FLOAT_EQ(particle.Alpha, 0.5f + term(8) * 0.25f);
    EXPECT_FLOAT_EQ(particle.AlphaDelta, -particle.Alpha / life);
    EXPECT_FLOAT_EQ(particle.Size, 2 + term(10) * 1);
    EXPECT_FLOAT_EQ(particle.SizeDelta, -particle.Size / life);
    const float jitter[3] = {float(draws[18] % 7 - 3) / 2, float(draws[19] % 7 - 3) / 2,
                             float(draws[20] % 7 - 3) / 2};
    // PrevLocation is still the origin, so this first birth is placed at a random fraction of the
    // move to (4, 8, 12), not at the emitter itself.
    EXPECT_FLOAT_EQ(particle.Position.x, term(12) * 4 + jitter[0]);
    EXPECT_FLOAT_EQ(particle.Position.y, term(14) * 8 + jitter[1]);
    EXPECT_FLOAT_EQ(particle.Position.z, term(16) * 12 + jitter[2]);
    const float azimuth = term(21) * 3.1415927f * 2;
    // The angle is a half-width in degrees: 30 lets the launch tilt from -30 to 30 degrees off the
    // x axis, and the azimuth turns it around that axis.
    const float polar = term(23) * 30 * 3.1415927f / 180;
    const float speed = 10 + term(25) * 2;
    EXPECT_NEAR(particle.Velocity.x, std::cos(polar) * 1 * speed, 1e-4);
    EXPECT_NEAR(particle.Velocity.y, std::sin(polar) * std::cos(azimuth) * 2 * speed, 1e-4);
    EXPECT_NEAR(particle.Velocity.z, std::sin(polar) * std::sin(azimuth) * 3 * speed, 1e-4);
    EXPECT_EQ(particle.ParentSystem, &system);
    EXPECT_EQ(system.PrevLocation.x, 4) << "the emitter's move is used up";
}

TEST(ParticleBirthTest, ZeroAngleLaunchesAlongXOnly)
{
    CEng_Particle_System system;
    system.Set_Velocity(1, 1, 1);
    system.Set_Speed(2);
    system.Set_Angle(0);
    system.Set_Life(1);
    system.Initialize(20);
    system.Update(0, 2, 20);
    for (int i = 0; i < 20; ++i)
    {
        // With no tilt the sine is 0, which clears y and z, and the cosine is 1, leaving x at 1 x
        // 2.
        EXPECT_FLOAT_EQ(system.Particles[i].Velocity.x, 2);
        EXPECT_EQ(system.Particles[i].Velocity.y, 0);
        EXPECT_EQ(system.Particles[i].Velocity.z, 0);
    }
}

TEST(ParticleStepTest, FadesLinearlyAndDiesWithoutChangingColour)
{
    CEng_Particle_System system;
    system.Set_Color(1, 0, 0, 0, 0, 1);
    system.Set_Alpha(1, 0);
    system.Set_Size(1, 3);
    system.Set_Life(1);
    system.Initialize(1);
    // The rates of change are fixed at birth from a life of 1: red loses 1 a second, blue gains 1
    // and size gains 2, so size is 1.5 at 0.25 s. The later updates use mode 1, so no birth can
    // take the slot.
    system.Update(0, 2, 1);
    const CEng_Particle &particle = system.Particles[0];

    for (float t : {0.25f, 0.5f, 0.75f})
    {
        system.Update(t, 1, 0);
        EXPECT_NEAR(particle.Color[0], 1 - t, 1e-6);
        EXPECT_NEAR(particle.Color[1], 0, 1e-6);
        EXPECT_NEAR(particle.Color[2], t, 1e-6);
        EXPECT_NEAR(particle.Alpha, 1 - t, 1e-6);
        EXPECT_EQ(particle.Color[3], particle.Alpha);
        EXPECT_NEAR(particle.Size, 1 + 2 * t, 1e-6);
    }
    // Age has reached Life, so the particle dies before its colour is stepped and red keeps the
    // value from 0.75 s.
    system.Update(1, 1, 0);
    EXPECT_EQ(particle.Age, -1);
    EXPECT_NEAR(particle.Color[0], 0.25f, 1e-6);
    EXPECT_EQ(system.Active_Particles(), 0u);
}

TEST(ParticleStepTest, MovesWithTheOldVelocityThenAppliesGravityAndAttraction)
{
    for (bool attracting : {false, true})
    {
        SCOPED_TRACE(attracting ? "attracting" : "not attracting");
        CEng_Particle_System system;
        system.Set_Gravity(0, -10, 0);
        system.Set_SystemFlag(0, attracting);
        system.Initialize(1);
        CEng_Particle &particle = system.Particles[0];
        // This particle is filled in by hand instead of born, so it needs a life longer than the
        // 0.5 s step and a link to the system that holds gravity and attraction.
        particle.Life = 10;
        particle.Position.Set(1, 0, 0);
        particle.Velocity.Set(2, 0, 0);
        particle.Set_ParentSystem(&system);

        system.Update(0.5f, 1, 0);
        EXPECT_EQ(system.Active_Particles(), 1u);
        EXPECT_EQ(particle.PrevPosition.x, 1);
        // Moved by the old velocity: 1 + 2 x 0.5. The pull is measured from this new position, so
        // with attraction the velocity becomes 2 - 5 = -3.
        EXPECT_EQ(particle.Position.x, 2);
        // Pulled towards Location (the origin) by 5 x the distance x dt.
        EXPECT_FLOAT_EQ(particle.Velocity.x, attracting ? 2 - 2 * 5 * 0.5f : 2);
        EXPECT_FLOAT_EQ(particle.Velocity.y, -5);
    }
}

TEST(ParticleStepTest, AnUnbornParticleDiesAtItsFirstStep)
{
    CEng_Particle particle;
    // With Life 0 even a step of no time ends it; the step returns false and works without a
    // parent system.
    EXPECT_FALSE(particle.Update(0));
    EXPECT_EQ(particle.Age, -1);
    EXPECT_EQ(particle.Position.x, 0);
}

TEST(ParticleSettersTest, StoreWhatTheyAreGiven)
{
    CEng_Particle_System system;
    system.Set_Location(1, 2, 3);
    EXPECT_EQ(system.Get_Location(0), 1);
    EXPECT_EQ(system.Get_Location(2), 3);
    EXPECT_EQ(system.Get_Location(5), 0);
    // Set_Location leaves PrevLocation behind; the gap between them is what the next birth spreads
    // along.
    EXPECT_EQ(system.PrevLocation.x, 0);

    // Flag 0 is attraction and flag 1 is stopping; index 2 changes neither.
    system.Set_SystemFlag(2, true);
    EXPECT_FALSE(system.IsAttracting());
    EXPECT_FALSE(system.IsStopped());
    system.Set_SystemFlag(0, true);
    system.Set_SystemFlag(1, true);
    EXPECT_TRUE(system.IsAttracting());
    EXPECT_TRUE(system.IsStopped());

    system.Set_Spread(0, 0, 0);
    // The factor divides the jitter, so a zero is stored as 1.
    EXPECT_EQ(system.SpreadFactor, 1.0f);
    system.Set_Spread(-1, 4, 8);
    EXPECT_EQ(system.SpreadMin, -1);
    EXPECT_EQ(system.SpreadMax, 4);
    EXPECT_EQ(system.SpreadFactor, 8);

    system.Set_Attraction(250);
    // Attraction is given in percent and stored as a fraction capped at 1.
    EXPECT_EQ(system.Attraction, 1.0f);
    system.Set_Attraction(25);
    EXPECT_EQ(system.Attraction, 0.25f);
}

TEST(ParticleSettersTest, TextureComesFromTheTgaLoader)
{
    GlRecorder::Reset();
    CEng_Particle_System system;
    {
        // The failed load reports through a message box, which is caught here; the scope ends the
        // capture before the load that succeeds.
        BoxCapture boxes;
        system.Set_Texture("/nonexistent/spark.tga");
        EXPECT_EQ(system.TextureId, 0u);
        EXPECT_FALSE(boxes.Boxes().empty());
    }
    const Bytes pixel = {0x10, 0x20, 0x30};
    system.Set_Texture(WriteScratchFile("spark", TgaHeader(2, 1, 1, 24) + pixel).c_str());
    EXPECT_NE(system.TextureId, 0u);
    const std::vector<GlCall> binds = GlRecorder::CallsNamed("glBindTexture");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().args[1], system.TextureId);
}

TEST(ParticleRenderTest, DrawsEachLivingParticleAsFourTexturedVertices)
{
    CEng_Particle_System system;
    system.TextureId = 7;
    system.Initialize(3);
    system.Particles[0].Age = -1;
    system.Particles[2].Age = -1;
    CEng_Particle &particle = system.Particles[1];
    particle.Age = 0.5f;
    particle.Life = 1;
    // Centre (1, 2, 3) and size 2 put the corners half a size away: x at 0 and 2, y at 1 and 3, z
    // at 3 throughout.
    particle.Position.Set(1, 2, 3);
    particle.Size = 2;
    particle.Color[0] = 0.25f;
    particle.Color[1] = 0.5f;
    particle.Color[2] = 0.75f;
    particle.Alpha = 0.125f;

    GlRecorder::Reset();
    EXPECT_TRUE(system.Render());
    // The list pins the order too. Blending and lighting are not in the pushed groups, so they are
    // switched back by hand before glPopAttrib, and s falls from 1 at the left edge to 0 at the
    // right.
    EXPECT_THAT(GlRecorder::CallStrings(),
                ElementsAreArray({
                    Call("glPushAttrib", {GL_TEXTURE_BIT | GL_DEPTH_BUFFER_BIT | GL_PIXEL_MODE_BIT |
                                          GL_CURRENT_BIT}),
                    Call("glDisable", {GL_LIGHTING}),
                    Call("glDisable", {GL_DEPTH_TEST}),
                    Call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE}),
                    Call("glEnable", {GL_BLEND}),
                    Call("glBindTexture", {GL_TEXTURE_2D, 7}),
                    Call("glColor4fv", {0.25, 0.5, 0.75, 0.125}),
                    Call("glBegin", {GL_TRIANGLE_STRIP}),
                    Call("glTexCoord2d", {1, 1}),
                    Call("glVertex3f", {0, 3, 3}),
                    Call("glTexCoord2d", {0, 1}),
                    Call("glVertex3f", {2, 3, 3}),
                    Call("glTexCoord2d", {1, 0}),
                    Call("glVertex3f", {0, 1, 3}),
                    Call("glTexCoord2d", {0, 0}),
                    Call("glVertex3f", {2, 1, 3}),
                    Call("glEnd"),
                    Call("glDisable", {GL_BLEND}),
                    Call("glEnable", {GL_LIGHTING}),
                    Call("glPopAttrib"),
                }));
}

TEST(ParticlePoolTest, CopiesShareThePoolAndOutliveTheirSource)
{
    CEng_Particle_System copy;
    CEng_Particle *pool = nullptr;
    {
        CEng_Particle_System source;
        source.Set_Life(10);
        source.Set_ParticlesPerSec(10);
        StartCleared(source, 20);
        source.Update(1, 2, 0);
        pool = source.Particles;
        copy = source;
        EXPECT_EQ(copy.Particles, pool);
        EXPECT_EQ(copy.ParticlesPerSec, 10u);
    }
    // Particles born by the destroyed source keep moving under the copy.
    copy.Update(2, 2, 0);
    // The copy took over the clock as well, so one more second at 10 a second fills the 10 free
    // slots. The 10 older particles survive and alone make up the active count.
    EXPECT_EQ(CountAlive(copy), 20);
    EXPECT_EQ(copy.Active_Particles(), 10u);
    GlRecorder::Reset();
    copy.Render();
    EXPECT_EQ(GlRecorder::CallsNamed("glBegin").size(), 20u);

    // Self-assignment, written through a reference, must not release the pool it is about to take.
    CEng_Particle_System &same = copy;
    copy = same;
    EXPECT_EQ(copy.Particles, pool);
}

TEST(ParticlePoolTest, InitializeAgainReplacesThePoolWithoutDisturbingCopies)
{
    CEng_Particle_System system;
    system.Initialize(8);
    // The copy keeps the pool of 8 in use, so the next Initialize must give system a new array and
    // leave the old one as it is.
    const CEng_Particle_System copy(system);
    system.Initialize(16);
    EXPECT_EQ(system.ParticleCount, 16);
    EXPECT_NE(system.Particles, copy.Particles);
    EXPECT_EQ(copy.ParticleCount, 8);
    EXPECT_EQ(CountAlive(copy), 8);

    // A count of zero or less gives an empty pool. Updating it, even with 5 extra births, and
    // rendering it must do nothing and still return true.
    system.Initialize(0);
    EXPECT_EQ(system.Particles, nullptr);
    EXPECT_EQ(system.ParticleCount, 0);
    system.Initialize(-3);
    EXPECT_EQ(system.ParticleCount, 0);
    EXPECT_TRUE(system.Update(1, 2, 5));
    GlRecorder::Reset();
    EXPECT_TRUE(system.Render());
    EXPECT_TRUE(GlRecorder::CallsNamed("glBegin").empty());
}

namespace
{
// FNV-1a over 32-bit words.
class Digest
{
public:
    // Shifting takes the low byte first, so the result does not depend on the machine's byte
    // order. The exclusive or comes before the multiplication, which wraps at 64 bits.
    void Add(std::uint32_t word)
    {
        for (int i = 0; i < 4; ++i, word >>= 8)
            value = (value ^ (word & 0xFFu)) * 0x100000001B3u;
    }
    void Add(float number)
    {
        // The bit pattern goes in, not the numeric value, so even 0 and -0 give different digests.
        std::uint32_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        Add(bits);
    }
    void Add(const CEng_Vector3D &v)
    {
        Add(v.x);
        Add(v.y);
        Add(v.z);
    }
    std::uint64_t Value() const { return value; }

private:
    std::uint64_t value = 0xCBF29CE484222325u;
};

// Every value of every particle (not the parent pointer) and the system's carried state.
void AddSystem(Digest &digest, const CEng_Particle_System &system)
{
    // The order of these calls is part of the digest: adding, dropping or moving one changes the
    // result. Free slots are included, so what a dead particle leaves behind counts too.
    for (int i = 0; i < system.ParticleCount; ++i)
    {
        const CEng_Particle &p = system.Particles[i];
        digest.Add(p.PrevPosition);
        digest.Add(p.Position);
        digest.Add(p.Velocity);
        for (int k = 0; k < 4; ++k)
        {
            digest.Add(p.Color[k]);
            digest.Add(p.ColorDelta[k]);
        }
        for (float value : {p.Alpha, p.AlphaDelta, p.Size, p.SizeDelta, p.Age, p.Life})
            digest.Add(value);
    }
    digest.Add(system.ActiveCount);
    digest.Add(system.EmitRemainder);
    digest.Add(system.PrevLocation);
}

// A long run through every path of an update: a pool that fills up and drops births, an
// emitter that moves, attraction, withheld emission and its burst, extra births, the three
// modes and a step back in time. The digest takes every tenth picture and the generator's
// state after the run.
std::uint64_t DigestOfLongRun()
{
    CEng_Particle_System system;
    // About 42 births a frame at 60 frames a second; with lives around 1 s, the pool of 3000 has
    // little room to spare.
    system.Set_ParticlesPerSec(2500);
    system.Set_Life(1);
    system.LifeVariation = 0.5f;
    system.Set_Velocity(1, 2, 0.5f);
    system.Set_Speed(5);
    system.SpeedVariation = 2;
    system.Set_Angle(40);
    system.Set_Size(1, 0.2f);
    system.SizeVariation = 0.3f;
    system.Set_Alpha(1, 0);
    system.AlphaVariation = 0.2f;
    system.Set_Color(1, 0.5f, 0, 0.2f, 0, 1);
    system.ColorVariation.Set(0.2f, 0.1f, 0.3f);
    system.Set_Gravity(0, -9.8f, 0.5f);
    system.Set_Spread(-2, 3, 4);
    system.Initialize(3000);
    Digest digest;
    float now = 0;
    for (int frame = 0; frame < 1500; ++frame)
    {
        now += frame == 900 ? -0.5f : 1.0f / 60;
        system.Set_Location(float(frame % 100) * 0.1f, float(frame % 37) * -0.2f,
                            float(frame / 50));
        // Attraction covers frames 300 to 599. Births are withheld during frames 700 to 759 and
        // released in one burst at frame 760, which runs in mode 2.
        system.Set_SystemFlag(0, frame >= 300 && frame < 600);
        system.Set_SystemFlag(1, frame >= 700 && frame < 760);
        // Multiples of 17 win over multiples of 13: frame 13 only advances, frame 17 only emits,
        // and so does frame 221, a multiple of both.
        const int mode = frame % 17 == 0 ? 0 : frame % 13 == 0 ? 1 : 2;
        system.Update(now, mode, frame % 97 == 0 ? 5.5f : 0);
        if (frame % 10 == 0)
            AddSystem(digest, system);
    }
    // The next three random numbers expose a run that gives the same particles with a different
    // number of draws. The cast picks the word overload, since a plain int would convert equally
    // well to float.
    for (int i = 0; i < 3; ++i)
        digest.Add(std::uint32_t(EngineRand()));
    return digest.Value();
}
} // namespace

// The digest was recorded from the straightforward implementation (one pass to advance, one
// scan from the first slot to emit, a draw at a time); every faster one must match it bit for
// bit. The C runtime's sine and cosine differ between platforms, hence one value each.
TEST(ParticleRunTest, LongRunIsBitIdenticalToTheRecordedOne)
{
    // A new thread gives the run the same starting state whatever tests ran before it.
    std::uint64_t digest = 0;
    OnFreshThread([&] { digest = DigestOfLongRun(); });
    EXPECT_EQ(digest, std::uint64_t(PARTICLE_RUN_DIGEST)) << std::hex << "0x" << digest;
}
