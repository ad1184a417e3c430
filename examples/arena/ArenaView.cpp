// Building the arena's frames and boxes and drawing a picture of it.
#include "ArenaView.h"

#include "Console.h"
#include "Picture.h"
#include "Rules.h"

#include <GL/gl.h>

#include <cmath>

namespace arena
{

namespace
{

constexpr float Pi = 3.14159265f;

// The camera, high over the middle of the near wall, looking down on the whole arena.
constexpr float CameraHeight = 23, CameraBack = 18.5f;

constexpr Colour Sky = {0.08f, 0.09f, 0.12f};
constexpr Colour Ground = {0.20f, 0.27f, 0.22f};
constexpr Colour Stripe = {0.26f, 0.34f, 0.28f};
constexpr Colour Wall = {0.42f, 0.40f, 0.36f};
constexpr Colour Barrel = {0.12f, 0.12f, 0.12f};
constexpr float HullShade = 0.6f;

// A vehicle: the hull sits on the ground, the turret on the hull, the barrel on the turret.
constexpr float HullHeight = 0.45f, HullY = HullHeight / 2;
constexpr float TurretHeight = 0.35f, TurretY = HullHeight / 2 + TurretHeight / 2;
constexpr float TurretTop = HullY + TurretY + TurretHeight / 2;

const char FontFile[] = "font.tga";
const char SpriteFile[] = "spark.tga";

CEng_Box *NewBox(const Colour &c, float sx, float sy, float sz)
{
    // Plain new: the frame that holds the box releases it with a plain delete.
    return new CEng_Box(CEng_Point3D(0, 0, 0), CEng_ColorRGB{c.r, c.g, c.b}, sx, sy, sz);
}

Colour Shade(const Colour &c, float f)
{
    return {c.r * f, c.g * f, c.b * f};
}

// Frames of the ground's parts, owned by the ground frame's child list.
void AddPart(CEng_Frame &parent, float x, float y, float z, CEng_Box *box)
{
    auto *frame = new CEng_Frame;
    Place(*frame, x, y, z);
    frame->AddObject(box);
    parent.AddFrame(frame);
}

} // namespace

struct ArenaView::Model
{
    explicit Model(const Colour &colour)
    {
        hull.AddObject(NewBox(Shade(colour, HullShade), 1.8f, HullHeight, 1.25f));
        Place(turret, 0, TurretY, 0);
        turret.AddObject(NewBox(colour, 0.9f, TurretHeight, 0.9f));
        Place(barrel, 0.8f, 0, 0);
        barrel.AddObject(NewBox(Barrel, 1.0f, 0.14f, 0.14f));
        hull.AddFrame(&turret);
        turret.AddFrame(&barrel);
    }
    CEng_Frame hull, turret, barrel;
};

ArenaView::ArenaView()
{
    const float size = 2 * ArenaHalfSize;
    ground.AddObject(NewBox(Ground, size, 0.2f, size));
    Place(ground, 0, -0.1f, 0);
    // Stripes across the ground, so that movement shows, and a wall on each side.
    for (int i = -4; i <= 4; ++i)
    {
        AddPart(ground, float(i) * 2, 0.105f, 0, NewBox(Stripe, 0.08f, 0.01f, size));
        AddPart(ground, 0, 0.105f, float(i) * 2, NewBox(Stripe, size, 0.01f, 0.08f));
    }
    const float edge = ArenaHalfSize + 0.2f;
    AddPart(ground, 0, 0.4f, -edge, NewBox(Wall, size + 0.8f, 0.6f, 0.4f));
    AddPart(ground, 0, 0.4f, edge, NewBox(Wall, size + 0.8f, 0.6f, 0.4f));
    AddPart(ground, -edge, 0.4f, 0, NewBox(Wall, 0.4f, 0.6f, size));
    AddPart(ground, edge, 0.4f, 0, NewBox(Wall, 0.4f, 0.6f, size));
}

ArenaView::~ArenaView()
{
    for (CEng_Frame *part = ground.Children; part;)
    {
        CEng_Frame *next = part->GetNext();
        delete part;
        part = next;
    }
}

bool ArenaView::Load(const std::string &folder)
{
    const std::string font = folder + "/" + FontFile, sprite = folder + "/" + SpriteFile;
    if (!hudText.Load(font))
    {
        Say("cannot load %s", font.c_str());
        return false;
    }
    if (!effects.Load(sprite))
    {
        Say("cannot load %s", sprite.c_str());
        return false;
    }
    return true;
}

ArenaView::Model &ArenaView::ModelFor(int id, const Colour &colour)
{
    std::unique_ptr<Model> &model = models[id];
    if (!model)
        model = std::make_unique<Model>(colour);
    return *model;
}

void ArenaView::Draw(int width, int height, const std::map<int, std::pair<Pose, Colour>> &vehicles,
                     const HudText &hud)
{
    // The examples' picture start: a cleared picture, the perspective, flat colours (the boxes
    // send no normals) and depth. Each box turns texturing on; with no texture bound it has
    // nothing to apply.
    StartPicture(width, height, Sky.r, Sky.g, Sky.b);
    glRotated(std::atan2(CameraHeight, CameraBack) * 180 / Pi, 1, 0, 0);
    glTranslated(0, -CameraHeight, -CameraBack);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glBindTexture(GL_TEXTURE_2D, 0);
    DrawTree(&ground);
    for (const auto &[id, vehicle] : vehicles)
    {
        Model &model = ModelFor(id, vehicle.second);
        Place(model.hull, vehicle.first.x, HullY, vehicle.first.z);
        model.hull.Orientation = vehicle.first.orientation;
        DrawTree(&model.hull);
    }
    glDisable(GL_TEXTURE_2D);

    effects.Draw();
    hudText.Draw(hud);
}

Pixel ArenaView::TurretPixel(float x, float z) const
{
    const double point[4] = {x, TurretTop, z, 1};
    double eye[4] = {}, clip[4] = {};
    // GL's matrices are column-major: element (row r, column c) at [4c + r].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            eye[r] += modelview[4 * c + r] * point[c];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            clip[r] += projection[4 * c + r] * eye[c];
    Pixel pixel;
    if (clip[3] <= 0)
        return pixel;
    const double wx = viewport[0] + (clip[0] / clip[3] + 1) / 2 * viewport[2];
    const double wy = viewport[1] + (clip[1] / clip[3] + 1) / 2 * viewport[3];
    pixel.x = int(std::floor(wx));
    pixel.y = viewport[3] - 1 - int(std::floor(wy));
    pixel.visible = pixel.x >= 0 && pixel.x < viewport[2] && pixel.y >= 0 && pixel.y < viewport[3];
    return pixel;
}

} // namespace arena
