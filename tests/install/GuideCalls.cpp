// The guide's examples that the guide's own game does not use, run as another game of the
// guide's offscreen program: math, interpolation, textures, the model, the animated model and
// ownership, each checked against what the guide says of it. LoadGame, and with it the program,
// fails at the first wrong result. Usage: guide-calls SPRITE.tga MODEL.ms3d OUT.ppm
#include "ownership.cpp" // the guide's Hangar is a type, which a declaration cannot bring

#include <Engine/Engine.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

float HeightAbove(const CEng_Vector3D &a, const CEng_Vector3D &b, const CEng_Vector3D &c,
                  CEng_Vector3D point);
CEng_Matrix4X4 PlaceAndScale(float x, float y, float z, float scale);
CEng_Point3D RandomCell();
CEng_Quaternion AlongPath(const std::vector<CEng_Quaternion> &keys, float t);
std::vector<CEng_Quaternion> Keys();
unsigned int LoadSkin(const char *file);
int FirstAlpha(const char *file);
MilkshapeModel *LoadShip(const char *file);
void DrawShip(MilkshapeModel &ship);
AnimatedMilkshapeModel *LoadWalker(const char *file);
void DrawWalker(AnimatedMilkshapeModel &walker, float seconds);

namespace
{
Hangar hangar;
MilkshapeModel *ship = nullptr;
AnimatedMilkshapeModel *walker = nullptr;
unsigned int skin = 0;

bool Check(bool ok, const char *what)
{
    if (!ok)
        std::fprintf(stderr, "the guide's example is wrong: %s\n", what);
    return ok;
}

// q and -q are the same orientation.
bool Same(const CEng_Quaternion &a, const CEng_Quaternion &b)
{
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    const float na = a.w * a.w + a.x * a.x + a.y * a.y + a.z * a.z;
    const float nb = b.w * b.w + b.x * b.x + b.y * b.y + b.z * b.z;
    return std::fabs(std::fabs(dot) - std::sqrt(na * nb)) < 1e-4f;
}

// The file name in the same folder as path.
std::string Beside(const char *path, const char *name)
{
    const std::string folder(path);
    const std::size_t slash = folder.rfind('/');
    return (slash == std::string::npos ? std::string() : folder.substr(0, slash + 1)) + name;
}
} // namespace

bool LoadGame(const char *sprite, const char *model)
{
    const float height = HeightAbove({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 2});
    const CEng_Matrix4X4 placed = PlaceAndScale(1, 2, 3, 2);
    const CEng_Point3D cell = RandomCell();
    const std::vector<CEng_Quaternion> keys = Keys();
    GLint wrap = 0;
    const bool ok =
        Check(std::fabs(height - 2) < 1e-5f, "HeightAbove") &&
        Check(placed.m[0] == 2 && placed.m[10] == 2 && placed.m[12] == 1 && placed.m[13] == 2 &&
                  placed.m[14] == 3 && placed.m[15] == 1,
              "PlaceAndScale") &&
        Check(cell.x >= 0 && cell.x <= 9 && cell.z >= 0 && cell.z <= 9 && cell.y == 0 &&
                  cell.x == std::floor(cell.x),
              "RandomCell") &&
        Check(Same(AlongPath(keys, 1), keys[1]) && Same(AlongPath(keys, 3), keys[0]),
              "AlongPath through its keys and round") &&
        Check(FirstAlpha(sprite) >= 0 && FirstAlpha("no-such-file.tga") == -1, "FirstAlpha") &&
        Check((skin = LoadSkin(sprite)) != 0, "LoadSkin") &&
        (glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap),
         Check(wrap == GL_REPEAT, "LoadSkin's wrap")) &&
        Check(LoadShip("no-such-file.ms3d") == nullptr, "LoadShip of a missing file") &&
        Check((ship = LoadShip(model)) != nullptr, "LoadShip") &&
        Check(LoadWalker(model) == nullptr, "LoadWalker of a model without joints") &&
        Check((walker = LoadWalker(Beside(model, "tube.ms3d").c_str())) != nullptr, "LoadWalker");
    FillHangar(hangar);
    return ok;
}

void DrawGame(float seconds, int width, int height)
{
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (ship)
        DrawShip(*ship);
    if (walker)
        DrawWalker(*walker, seconds);
}

void EndGame()
{
    EmptyHangar(hangar);
    delete ship;
    delete walker;
    glDeleteTextures(1, &skin);
}
