// particles: three emitters of the default sprite. A fountain rises and falls back; a burst
// throws out a ring of sparks at once, every 1.5 seconds; an attractor pulls its particles
// back towards its centre as they fly out.
#include "Example.h"
#include "Picture.h"

#include <Engine/Engine.h>

namespace
{

class Emitters : public ExampleScene
{
public:
    bool Load(const std::string &assets) override
    {
        const std::string sprite = assets + "/spark.tga";
        for (CEng_Particle_System *system : {&fountain, &burst, &attractor})
        {
            system->Initialize(300); // the pool, before any Update or Render
            system->Set_Texture(sprite.c_str());
            system->Set_Size(0.25f, 0.05f);
            system->Set_Alpha(1, 0);
            if (!system->TextureId)
                return false;
        }

        // Particles leave along +X: turning the frame a quarter about Z sends them up.
        fountain.Set_ParticlesPerSec(120);
        fountain.Set_Life(1.6f);
        fountain.Set_Color(0.5f, 0.8f, 1, 0.1f, 0.2f, 0.9f);
        fountain.Set_Velocity(1, 1, 1);
        fountain.Set_Speed(5);
        fountain.Set_Angle(20);
        fountain.Set_Gravity(-7, 0, 0); // "down" once +X points up
        Place(fountainFrame, fountain, -2.2f, -1.3f, 1.5707964f);

        // No steady rate: Update's extra amount emits them all at once, in every direction.
        burst.Set_ParticlesPerSec(0);
        burst.Set_Life(1.2f);
        burst.Set_Color(1, 0.8f, 0.3f, 0.9f, 0.2f, 0.1f);
        burst.Set_Velocity(1, 1, 0);
        burst.Set_Speed(2.5f);
        burst.Set_Angle(180);
        Place(burstFrame, burst, 0, 0.3f, 0);

        // Attracting particles are pulled towards the system's location.
        attractor.Set_ParticlesPerSec(80);
        attractor.Set_Life(2);
        attractor.Set_Color(0.6f, 1, 0.5f, 0.2f, 0.6f, 0.2f);
        attractor.Set_Velocity(1, 1, 0);
        attractor.Set_Speed(2);
        attractor.Set_Angle(180);
        attractor.Set_SystemFlag(0, true);
        Place(attractorFrame, attractor, 2.2f, 0, 0);
        return true;
    }

    void Draw(float seconds, int width, int height) override
    {
        now += seconds;
        fountain.Update(now, 2, 0);
        attractor.Update(now, 2, 0);
        const bool due = now >= nextBurst;
        burst.Update(now, 2, due ? 150.0f : 0.0f);
        if (due)
            nextBurst += 1.5f;

        StartPicture(width, height, 0.02f, 0.02f, 0.05f);
        for (CEng_Frame *frame : {&fountainFrame, &burstFrame, &attractorFrame})
            frame->Render();
    }

    // The frames would release the systems without their destructors: take them off first.
    void Unload() override
    {
        for (CEng_Frame *frame : {&fountainFrame, &burstFrame, &attractorFrame})
            frame->Objects = nullptr;
    }

private:
    static void Place(CEng_Frame &frame, CEng_Particle_System &system, float x, float y, float turn)
    {
        frame.Position.Set(x, y, 7);
        frame.Orientation = CEng_Quaternion(turn, 0.0f, 0.0f, 1.0f); // radians about Z
        frame.AddObject(&system);
    }

    CEng_Particle_System fountain, burst, attractor;
    CEng_Frame fountainFrame, burstFrame, attractorFrame;
    float now = 0;
    float nextBurst = 0.2f;
};

} // namespace

int main(int argc, char **argv)
{
    Emitters scene;
    return RunExample(argc, argv, scene);
}
