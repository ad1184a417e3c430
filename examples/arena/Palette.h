// The players' colours. A player's READY text is the name of its colour, so every player
// learns everyone's colour from the start messages the server sends.
#pragma once

#include <string>
#include <string_view>

namespace arena
{

struct Colour
{
    float r, g, b;
};

// The colour's name for a user id when the player picks none: ten ids, ten colours.
std::string DefaultColourName(int id);
// True for one of the names DefaultColourName gives.
bool IsColourName(std::string_view name);
// The colour of a READY text; grey for a text that names no colour of the palette (a player
// of another program, say).
Colour ColourOf(std::string_view name);
// The palette's names, separated by blanks, for the usage text.
std::string ColourNames();

} // namespace arena
