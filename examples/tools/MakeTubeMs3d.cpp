// make-tube-ms3d: writes a rigged MS3D model to try animation with: a tube standing up a chain
// of joints that bends to one side and back in a two-second loop, its vertices near each joint
// blending the two joints around them.
#include "Ms3dWriter.h"
#include "ToolCommandLine.h"

#include <cstdio>
#include <string>

namespace
{

const char Usage[] = "Usage: make-tube-ms3d [--joints N] OUTPUT.ms3d\n"
                     "Writes a bending tube as an MS3D model with a skeleton and keyframes.\n"
                     "\n"
                     "  --joints N  joints up the tube, 1 to 100 (default 3)\n"
                     "  --help      show this text\n";

constexpr int MaxJoints = 100;

const char Program[] = "make-tube-ms3d";

} // namespace

int main(int argc, char **argv)
{
    Ms3dTube tube;
    std::string output;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help")
        {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == "--joints")
        {
            if (i + 1 == argc || !ParseCount(argv[++i], 1, MaxJoints, tube.joints))
                return UsageError(Program, "--joints needs a whole number from 1 to " +
                                               std::to_string(MaxJoints));
        }
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError(Program, "unknown option " + arg);
        else if (!output.empty())
            return UsageError(Program, "only one output file can be given");
        else
            output = arg;
    }
    if (output.empty())
        return UsageError(Program, "no output file given");

    // Three rings per joint keep the bend smooth; the tube is 3 units tall whatever the count.
    tube.rings = 3 * tube.joints + 1;
    tube.sides = 16;
    tube.segmentLength = 3.0f / float(tube.joints);
    if (!WriteMs3d(output, GenerateTube(tube)))
    {
        std::fprintf(stderr, "make-tube-ms3d: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
