// Expected GL calls spelled the way the call recorder prints them.
#pragma once

#include <GlRecorder.h>

#include <initializer_list>
#include <string>
#include <vector>

inline std::string Call(const char *name, std::initializer_list<double> args = {})
{
    return GlCall{name, args, {}}.ToString();
}

// The recorded calls as Call() spells them, with -0 folded into 0 (a turn of -0 degrees is
// no turn).
inline std::vector<std::string> RecordedCalls()
{
    std::vector<std::string> strings;
    for (GlCall call : GlRecorder::Calls())
    {
        for (double &arg : call.args)
            arg += 0.0;
        strings.push_back(call.ToString());
    }
    return strings;
}
