// Test-only OpenGL: every GL entry point the engine uses is defined here and appends one
// GlCall to a log, so a test can compare the exact calls, their arguments and their order.
// Names handed out (textures, lists) count up from 1; queried state starts at GL's defaults.
#pragma once

#include <string>
#include <vector>

struct GlCall
{
    std::string name;           // "glTranslatef"
    std::vector<double> args;   // scalar arguments, and the values behind vector pointers
    std::vector<unsigned char> data; // bytes behind data pointers (glCallLists, glTexImage2D)

    // "glTranslatef(1, 2, -3)": numbers in %g, enums as numbers.
    std::string ToString() const;
};

namespace GlRecorder
{
// Forgets every call and resets the names and state to their starting values.
void Reset();
const std::vector<GlCall> &Calls();
// Every call as ToString(), in order: compare against a list of expected strings.
std::vector<std::string> CallStrings();
// Only the calls with this name.
std::vector<GlCall> CallsNamed(const std::string &name);
} // namespace GlRecorder
