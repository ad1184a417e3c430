// The user's game as the client has seen it.
#include "client/cli/OwnGame.h"

#include "client/cli/EventText.h"

namespace lobby::cli
{

// Turns what is known of the user's game into text for messages and the prompt, and rebuilds a
// full health from the low byte of a report.
std::string OwnGame::Label() const
{
    return "game " + std::to_string(slot) + " (" + Shown(name) + ")";
}

std::string OwnGame::Prompt() const
{
    if (!InGame())
    {
        return "lobby> ";
    }
    std::string prompt =
        Shown(name) + " (" + std::to_string(players.size()) + "/" + std::to_string(capacity);
    if (started)
    {
        prompt += ", started";
    }
    return prompt + ")> ";
}

int HealthAfter(int before, int lowBits)
{
    // From 20, low bits 246 differ by 226; less 256 that is -30, giving -10.
    int change = (lowBits - before) % 256;
    if (change < -128)
    {
        change += 256;
    }
    else if (change > 127)
    {
        change -= 256;
    }
    return before + change;
}

} // namespace lobby::cli
