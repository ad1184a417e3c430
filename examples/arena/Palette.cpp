// Ten colours far apart from each other and from the ground, so that a picture shows who is
// where at a glance (and a test can find each player by its colour).
#include "Palette.h"

namespace arena
{

namespace
{

struct Entry
{
    const char *name;
    Colour colour;
};

const Entry Palette[] = {
    {"red", {0.90f, 0.10f, 0.10f}},    {"blue", {0.15f, 0.35f, 1.00f}},
    {"yellow", {1.00f, 0.90f, 0.10f}}, {"magenta", {0.95f, 0.20f, 0.90f}},
    {"cyan", {0.10f, 0.95f, 0.95f}},   {"orange", {1.00f, 0.55f, 0.05f}},
    {"white", {1.00f, 1.00f, 1.00f}},  {"purple", {0.55f, 0.20f, 0.95f}},
    {"lime", {0.60f, 1.00f, 0.20f}},   {"pink", {1.00f, 0.60f, 0.70f}},
};
constexpr int PaletteSize = int(sizeof Palette / sizeof Palette[0]);
constexpr Colour Grey = {0.55f, 0.55f, 0.55f};

} // namespace

std::string DefaultColourName(int id)
{
    return Palette[((id % PaletteSize) + PaletteSize) % PaletteSize].name;
}

bool IsColourName(std::string_view name)
{
    for (const Entry &entry : Palette)
        if (name == entry.name)
            return true;
    return false;
}

Colour ColourOf(std::string_view name)
{
    for (const Entry &entry : Palette)
        if (name == entry.name)
            return entry.colour;
    return Grey;
}

std::string ColourNames()
{
    std::string names;
    for (const Entry &entry : Palette)
        names += (names.empty() ? "" : " ") + std::string(entry.name);
    return names;
}

} // namespace arena
