// The cube model's text.
#include "CubeModel.h"

#include "ToolRun.h"

std::filesystem::path WriteCubeModel(const std::filesystem::path &folder)
{
    // Short forms and defaults are deliberate input: the single Ks value is expected to fill all
    // three channels, and Ns 500 of 1000 to become a shininess of 64 of 128.
    WriteText(folder / "cube.mtl", R"(# two materials
newmtl red
Ka 0.1 0 0
Kd 1 0 0
Ks 0.5
Ns 500
newmtl crate
Kd 1 1 1
Ke 0 0 0.25
d 0.5
map_Kd -s 1 1 1 textures\crate.tga
)");
    // Negative indices count back from the latest element: after eight v lines, -8 is vertex 1, so
    // "f -8 -7 -3 -4" means 1 2 6 5.
    WriteText(folder / "cube.obj", R"(# a cube with two materials
mtllib cube.mtl
o crate
v -1 -1 -1
v  1 -1 -1
v  1  1 -1
v -1  1 -1
v -1 -1  1
v  1 -1  1
v  1  1  1
v -1  1  1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
vn -1 0 0
vn 1 0 0
vn 0 -1 0
vn 0 1 0
usemtl red
f 1//1 4//1 3//1 2//1
f -8 -7 -3 -4
f 1//3 5//3 8//3 4//3
usemtl crate
f 5/1/2 6/2/2 7/3/2 8/4/2
f 2/1/4 3/2/4 7/3/4 6/4/4
f -5/-4/-1 -1/-3/-1 -2/-2/-1 -6/-1/-1
)");
    return folder / "cube.obj";
}

// Rows follow the f lines above, so the two must change together. The bottom normal follows from
// the corner order: edges (2, 0, 0) and (0, 0, 2) have the cross product (0, -4, 0), which
// normalises to (0, -1, 0).
const CubeCorner CubeFaces[6][4] = {
    // back: v//vn
    {{{-1, -1, -1}, {0, 0, -1}, 0, 0},
     {{-1, 1, -1}, {0, 0, -1}, 0, 0},
     {{1, 1, -1}, {0, 0, -1}, 0, 0},
     {{1, -1, -1}, {0, 0, -1}, 0, 0}},
    // bottom: negative v only, so the normal is the face's
    {{{-1, -1, -1}, {0, -1, 0}, 0, 0},
     {{1, -1, -1}, {0, -1, 0}, 0, 0},
     {{1, -1, 1}, {0, -1, 0}, 0, 0},
     {{-1, -1, 1}, {0, -1, 0}, 0, 0}},
    // left: v//vn
    {{{-1, -1, -1}, {-1, 0, 0}, 0, 0},
     {{-1, -1, 1}, {-1, 0, 0}, 0, 0},
     {{-1, 1, 1}, {-1, 0, 0}, 0, 0},
     {{-1, 1, -1}, {-1, 0, 0}, 0, 0}},
    // front: v/vt/vn
    {{{-1, -1, 1}, {0, 0, 1}, 0, 0},
     {{1, -1, 1}, {0, 0, 1}, 1, 0},
     {{1, 1, 1}, {0, 0, 1}, 1, 1},
     {{-1, 1, 1}, {0, 0, 1}, 0, 1}},
    // right: v/vt/vn
    {{{1, -1, -1}, {1, 0, 0}, 0, 0},
     {{1, 1, -1}, {1, 0, 0}, 1, 0},
     {{1, 1, 1}, {1, 0, 0}, 1, 1},
     {{1, -1, 1}, {1, 0, 0}, 0, 1}},
    // top: negative v/vt/vn
    {{{-1, 1, -1}, {0, 1, 0}, 0, 0},
     {{-1, 1, 1}, {0, 1, 0}, 1, 0},
     {{1, 1, 1}, {0, 1, 0}, 1, 1},
     {{1, 1, -1}, {0, 1, 0}, 0, 1}},
};
