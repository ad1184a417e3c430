// The particle system on a real offscreen context: the state Render leaves behind, additive
// blending and the sprite's texture direction.
#include <OffscreenContext.h>

#include <Engine/platform/GL.h>
#include <Engine/scene/ParticleSystem.h>

#include <gtest/gtest.h>

namespace
{
// Each test gets its own 32 x 32 context, places one particle by hand and checks Render through GL
// state queries or pixels read back. No matrices are set, so positions are clip coordinates and
// one unit covers 16 pixels. Render binds the texture named by TextureId, but switching texturing
// on and clearing the target are left to the caller.
constexpr int Side = 32;

// A system with one living particle: a square of the given edge at the origin.
void PlaceOneParticle(CEng_Particle_System &system, float size, float r, float g, float b,
                      float alpha)
{
    // Initialize creates the pool that Particles[0] lives in and leaves Age at 0, which Render
    // takes as living, so no Update is needed.
    system.Initialize(1);
    CEng_Particle &particle = system.Particles[0];
    particle.Life = 1;
    particle.Size = size;
    particle.Color[0] = r;
    particle.Color[1] = g;
    particle.Color[2] = b;
    // Render sends Alpha as the fourth colour component; Color[3] plays no part in it.
    particle.Alpha = alpha;
}

GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class ParticleSystemGlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(context.IsCurrent()); }

    OffscreenContext context{Side, Side};
};
} // namespace

TEST_F(ParticleSystemGlTest, RenderLeavesBlendingOffAndLightingOnAndRestoresTheRest)
{
    // The attribute groups Render saves leave out blending, its function and lighting, so these
    // end at fixed values whatever they were before, while the depth test, binding and colour come
    // back. The two rows give each switch both starting values.
    struct Before
    {
        bool lighting, blending, depthTest;
    };
    for (const Before before : {Before{false, true, true}, Before{true, false, false}})
    {
        SCOPED_TRACE(before.blending ? "blending was on" : "blending was off");
        GLuint textures[2];
        glGenTextures(2, textures);
        glBindTexture(GL_TEXTURE_2D, textures[0]);
        before.lighting ? glEnable(GL_LIGHTING) : glDisable(GL_LIGHTING);
        before.blending ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        before.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_ONE, GL_ZERO);
        glColor4f(0.25f, 0.5f, 0.75f, 1);

        CEng_Particle_System system;
        system.TextureId = textures[1];
        PlaceOneParticle(system, 0.5f, 1, 1, 1, 1);
        EXPECT_TRUE(system.Render());

        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        EXPECT_EQ(bool(glIsEnabled(GL_DEPTH_TEST)), before.depthTest);
        EXPECT_EQ(GLuint(Integer(GL_TEXTURE_BINDING_2D)), textures[0]);
        EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE);
        GLfloat color[4];
        glGetFloatv(GL_CURRENT_COLOR, color);
        EXPECT_FLOAT_EQ(color[0], 0.25f);
        EXPECT_FLOAT_EQ(color[1], 0.5f);
        EXPECT_FLOAT_EQ(color[2], 0.75f);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glDeleteTextures(2, textures);
    }
}

TEST_F(ParticleSystemGlTest, SpritesAddTheirColourTimesAlpha)
{
    glClearColor(0, 0.25f, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    CEng_Particle_System system;
    PlaceOneParticle(system, 0.5f, 1, 0, 0.5f, 0.5f);
    system.Render();

    // Added to the background (0, 0.25, 0), red 1 x 0.5 gives 128 and blue 0.5 x 0.5 gives 64,
    // while green stays at 64.
    const RGBA centre = context.Pixel(Side / 2, Side / 2);
    EXPECT_NEAR(centre.r, 128, 1);
    EXPECT_NEAR(centre.g, 64, 1) << "the background shows through";
    EXPECT_NEAR(centre.b, 64, 1);
    // The square spans clip -0.25..0.25, pixels 12 to 19.
    const RGBA outside = context.Pixel(Side / 2 + 5, Side / 2);
    EXPECT_EQ(outside.r, 0);
    EXPECT_NEAR(outside.g, 64, 1);
}

TEST_F(ParticleSystemGlTest, TextureRunsFromRightToLeftAcrossTheSprite)
{
    // Two texels: red at s = 0, green at s = 1.
    const unsigned char texels[] = {255, 0, 0, 0, 255, 0};
    GLuint texture;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter needs mipmaps; without them the texture would be incomplete and
    // not applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);

    CEng_Particle_System system;
    system.TextureId = texture;
    PlaceOneParticle(system, 1, 1, 1, 1, 1);
    system.Render();

    // The sprite covers pixels 8 to 23. At pixel 12 s is about 0.72, in the green texel; at pixel
    // 20 it is about 0.22, in the red one.
    const RGBA left = context.Pixel(Side / 2 - 4, Side / 2);
    const RGBA right = context.Pixel(Side / 2 + 4, Side / 2);
    EXPECT_EQ(left.g, 255);
    EXPECT_EQ(left.r, 0);
    EXPECT_EQ(right.r, 255);
    EXPECT_EQ(right.g, 0);
    glDeleteTextures(1, &texture);
}
