// A rigged tube drawn on a real offscreen context: the picture changes as it bends and is the
// same again once the looped time comes round.
#include "Ms3dFixtures.h"

#include <OffscreenContext.h>

#include <Engine/assets/AnimatedMilkshapeModel.h>
#include <Engine/platform/GL.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int Side = 64;

std::vector<uint8_t> PictureAt(OffscreenContext &context, AnimatedMilkshapeModel &model,
                               float seconds)
{
    model.setPoseTime(seconds, true);
    glClear(GL_COLOR_BUFFER_BIT);
    model.Render();
    return context.Pixels();
}

int Lit(const std::vector<uint8_t> &pixels)
{
    int count = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        count += pixels[i] > 100;
    return count;
}

int Differing(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        count += a[i] != b[i];
    return count;
}
} // namespace

TEST(AnimatedModelGlTest, TheTubeMovesAndComesBackAtTheLoop)
{
    OffscreenContext context(Side, Side);
    ASSERT_TRUE(context.IsCurrent());
    Ms3dModel file = GenerateTube(Ms3dTube{});
    // No lights: what shows is the emission, flat red.
    file.materials[0].emissive[0] = 1;
    const std::vector<std::uint8_t> bytes = EncodeMs3d(file);
    AnimatedMilkshapeModel model;
    ASSERT_TRUE(model.parseModelData(bytes.data(), bytes.size(), "tube.ms3d"));
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glOrtho(-3.5, 3.5, -0.5, 6.5, -5, 5);
    glMatrixMode(GL_MODELVIEW);

    // The animation lasts two seconds.
    const std::vector<uint8_t> early = PictureAt(context, model, 0.4f);
    const std::vector<uint8_t> bent = PictureAt(context, model, 1);
    const std::vector<uint8_t> again = PictureAt(context, model, 2.4f);
    EXPECT_GT(Lit(early), 100);
    EXPECT_GT(Lit(bent), 100);
    EXPECT_GT(Differing(early, bent), 100) << "bending moves the tube";
    EXPECT_EQ(Differing(early, again), 0) << "the loop comes back round";
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
