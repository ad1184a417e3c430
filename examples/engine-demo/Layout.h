// Where the demo puts things: the camera, the scene's elements and the overlay text. The
// headless picture tests read the same numbers to know where each element must show up.
#pragma once

namespace DemoLayout
{

struct Place
{
    float x, y, z; // a frame Position: z is the distance in front of the camera
};

struct Color
{
    float r, g, b;
};

// The camera sits at the origin looking down -z with this vertical field of view; the
// pictures are 4:3 unless the window is reshaped.
constexpr float FieldOfViewDegrees = 45.0f;
constexpr float NearPlane = 1.0f;
constexpr float FarPlane = 100.0f;

constexpr Color Background = {0.07f, 0.08f, 0.12f};

// The row of spinning boxes: a frame for the row, one child frame per box placed relative to
// it (a child's place adds to its parent's). The middle box carries a satellite frame that
// orbits it in the picture's plane, at a radius that never crosses the box's centre.
struct BoxPlace
{
    Place offset; // from BoxRow
    Color color;
    float size;
};
constexpr Place BoxRow = {-2.3f, 2.2f, 12.0f};
constexpr BoxPlace Boxes[] = {
    {{-2.6f, 0.0f, 0.0f}, {0.90f, 0.20f, 0.20f}, 1.2f},
    {{0.0f, 0.0f, 0.0f}, {0.25f, 0.80f, 0.30f}, 1.2f},
    {{2.6f, 0.0f, 0.0f}, {0.25f, 0.40f, 0.95f}, 1.2f},
};
constexpr int SatelliteParent = 1; // index into Boxes
constexpr Place SatelliteOffset = {1.25f, 0.0f, 0.0f};
constexpr Color SatelliteColor = {0.95f, 0.85f, 0.20f};
constexpr float SatelliteSize = 0.3f;

// The house model (its floor at local y = -0.8, ridge at 1.7, 2.3 wide) and its wall tiles,
// the two colours of make-checker-tga's --colors.
constexpr Place House = {3.2f, -0.5f, 10.5f};
constexpr Color TileColors[2] = {{0.90f, 0.47f, 0.16f}, {0.24f, 0.59f, 0.67f}};

// The bending tube: its root, from which it stands 3 units tall, bending to the left by up to
// about 2 units and back every two seconds; its colour is make-tube-ms3d's material.
constexpr Place Tube = {0.4f, -3.4f, 12.0f};
constexpr Color TubeColor = {0.85f, 0.75f, 0.30f};

// The fountain's emitter; its particles rise about 3 units and spread about 1.5 to the sides.
constexpr Place Fountain = {-3.0f, -2.8f, 12.0f};

// Overlay text in the font's 800 x 600 units, origin at the lower left.
constexpr int TextUnitsWide = 800;
constexpr int TextUnitsHigh = 600;
constexpr int GlyphWidth = 18;
constexpr int GlyphHeight = 36;
constexpr int RateTextX = 12, RateTextY = 552; // frames per second, top left
constexpr int PausedTextX = TextUnitsWide - 12 - 6 * GlyphWidth, PausedTextY = 552; // "PAUSED"
constexpr int HelpTextX = 12, HelpTextY = 12; // key help, bottom left
constexpr Color TextColor = {1.0f, 0.93f, 0.70f};

} // namespace DemoLayout
