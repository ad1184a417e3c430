// Building the scene's frames and objects, moving them and drawing them.
#include "Scene.h"

#include "Layout.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>

using namespace DemoLayout;

namespace
{

constexpr float Pi = 3.14159265f;

// Spin of each box in radians per second, as a frame's AngularVelocity reads it: x turns about
// Y, y about X, z about Z. The satellite's box turns about Z only, so that the satellite stays
// in the picture's plane.
const CEng_Vector3D BoxSpin[] = {{0.8f, 1.1f, 0.0f}, {0.0f, 0.0f, 0.9f}, {1.4f, 0.0f, 0.3f}};
const CEng_Vector3D SatelliteSpin = {2.0f, 2.6f, 0.0f};

// The house sways between these keys, two seconds from one to the next.
const std::vector<EulerKey> HouseKeys = {{8, -40, 0}, {-6, 20, 4}, {12, 50, -6}, {0, 5, 8}};
constexpr float SecondsPerHouseKey = 2.0f;

const char SpriteFile[] = "spark.tga";
const char HouseFile[] = "house.ms3d";
const char TubeFile[] = "tube.ms3d";

CEng_Vector3D At(const Place &p)
{
    return CEng_Vector3D(p.x, p.y, p.z);
}

CEng_Box *NewBox(const Color &c, float size)
{
    // Plain new: the frame that holds the box releases it with a plain delete.
    return new CEng_Box(CEng_Point3D(0, 0, 0), CEng_ColorRGB{c.r, c.g, c.b}, size, size, size);
}

// A frame draws only its own objects; children are drawn inside the parent's transform by
// walking the tree. Render steps the frame once, so this runs once per picture.
void RenderTree(CEng_Frame &frame)
{
    frame.Render();
    glPushMatrix();
    frame.Apply();
    for (CEng_Frame *child = frame.Children; child; child = child->GetNext())
        RenderTree(*child);
    glPopMatrix();
}

// Draws the tree again where RenderTree left it, without stepping any frame.
void RedrawTree(CEng_Frame &frame)
{
    glPushMatrix();
    frame.Apply();
    for (CEng_Object *object = frame.Objects; object; object = object->Next)
        object->Render();
    for (CEng_Frame *child = frame.Children; child; child = child->GetNext())
        RedrawTree(*child);
    glPopMatrix();
}

bool CannotLoad(const char *file)
{
    std::fprintf(stderr, "engine-demo: cannot load %s\n", file);
    return false;
}

void SetMaterialEmission(float r, float g, float b)
{
    const float black[4] = {0, 0, 0, 1};
    const float emission[4] = {r, g, b, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
}

} // namespace

Scene::Scene() : housePath(HouseKeys, SecondsPerHouseKey)
{
    BuildBoxes();
}

Scene::~Scene()
{
    houseFrame.Objects = nullptr;
    tubeFrame.Objects = nullptr;
    fountainFrame.Objects = nullptr;
}

void Scene::BuildBoxes()
{
    boxRow.Position = At(BoxRow);
    for (int i = 0; i < 3; ++i)
    {
        boxFrames[i].Position = At(Boxes[i].offset);
        boxFrames[i].AddObject(NewBox(Boxes[i].color, Boxes[i].size));
        boxRow.AddFrame(&boxFrames[i]);
    }
    satellite.Position = At(SatelliteOffset);
    satellite.AddObject(NewBox(SatelliteColor, SatelliteSize));
    boxFrames[SatelliteParent].AddFrame(&satellite);
}

bool Scene::Load(const std::string &folder)
{
    const std::string sprite = folder + "/" + SpriteFile, model = folder + "/" + HouseFile;
    const std::string tubeModel = folder + "/" + TubeFile;
    fountain.Set_Texture(sprite.c_str());
    if (!fountain.TextureId)
        return CannotLoad(sprite.c_str());
    // The model names its texture relative to its own folder.
    if (!house.loadModelData(model.c_str()))
        return CannotLoad(model.c_str());
    for (int i = 0; i < house.materialCount; ++i)
        if (house.materials[i].textureFile[0] && !house.materials[i].textureId)
            return CannotLoad(house.materials[i].textureFile);
    if (!tube.loadModelData(tubeModel.c_str()) || !tube.isAnimated())
        return CannotLoad(tubeModel.c_str());
    SetUpFountain();
    fountainFrame.AddObject(&fountain);
    tubeFrame.Position = At(Tube);
    tubeFrame.AddObject(&tube);
    houseFrame.Position = At(House);
    houseFrame.AddObject(&house);
    return true;
}

// Particles fly out along the system's +X inside a cone; the fountain's frame turns that
// axis upwards, so gravity pulls along -X.
void Scene::SetUpFountain()
{
    fountainFrame.Position = At(Fountain);
    fountainFrame.Orientation = CEng_Quaternion(Pi / 2, 0.0f, 0.0f, 1.0f);
    fountain.Initialize(400);
    fountain.Set_ParticlesPerSec(160);
    fountain.Set_Life(1.6f);
    fountain.LifeVariation = 0.3f;
    fountain.Set_Size(0.45f, 0.15f);
    fountain.SizeVariation = 0.1f;
    fountain.Set_Alpha(1.0f, 0.0f);
    fountain.Set_Color(0.45f, 0.75f, 1.0f, 0.15f, 0.25f, 0.9f);
    fountain.ColorVariation.Set(0.1f, 0.1f, 0.0f);
    fountain.Set_Velocity(1, 1, 1);
    fountain.Set_Speed(6.0f);
    fountain.SpeedVariation = 0.8f;
    fountain.Set_Angle(14);
    fountain.Set_Gravity(-5.5f, 0, 0);
    fountain.Set_Spread(-8, 8, 80);
    fountain.Set_SystemFlag(1, !fountainOn);
}

void Scene::SetFountain(bool on)
{
    fountainOn = on;
    // A stopped system keeps adding up what it would have emitted and lets it all out at
    // once when restarted; starting afresh avoids that burst.
    if (on)
        fountain.EmitRemainder = 0;
    fountain.Set_SystemFlag(1, !on);
}

void Scene::Advance(double seconds)
{
    time += seconds;
    const float step = float(seconds);
    for (int i = 0; i < 3; ++i)
        boxFrames[i].AngularVelocity = BoxSpin[i] * step;
    satellite.AngularVelocity = SatelliteSpin * step;
    houseFrame.Orientation = housePath.At(time);
    tube.setPoseTime(float(time), true);
    fountain.Update(float(time), 2, 0);
}

void Scene::Draw(int width, int height)
{
    glViewport(0, 0, width, height);
    glClearColor(Background.r, Background.g, Background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const double top = NearPlane * std::tan(FieldOfViewDegrees * Pi / 360);
    const double right = top * width / height;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-right, right, -top, top, NearPlane, FarPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Whatever the overlay and the particles left behind, each part sets what it needs.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    DrawBoxes(height);
    DrawModels();
    DrawFountain();
}

void Scene::DrawBoxes(int height)
{
    // Flat colour: the boxes send no normals, so lighting would grey them out.
    glDisable(GL_LIGHTING);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    RenderTree(boxRow);
    glDisable(GL_POLYGON_OFFSET_FILL);

    // The edges, so that the turning shows. The boxes set their own colour; with lighting on
    // and no light, what shows is the material's emission alone, dark for every box.
    glEnable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    const float noAmbient[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, noAmbient);
    SetMaterialEmission(0.05f, 0.05f, 0.07f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(height >= 640 ? 2.0f : 1.0f);
    RedrawTree(boxRow);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    SetMaterialEmission(0, 0, 0);
}

void Scene::DrawModels()
{
    // A light over the viewer's left shoulder, in eye coordinates (the modelview is the
    // identity here). The models set their own materials and textures.
    const float direction[4] = {-0.4f, 0.6f, 0.7f, 0};
    const float ambient[4] = {0.35f, 0.35f, 0.35f, 1};
    const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, diffuse);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    RenderTree(houseFrame);
    RenderTree(tubeFrame);
}

void Scene::DrawFountain()
{
    // The system binds its sprite but leaves texturing to the caller.
    glEnable(GL_TEXTURE_2D);
    RenderTree(fountainFrame);
}
