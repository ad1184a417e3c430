// Feeds arbitrary bytes to the MS3D parsers. Whatever the static parser accepts is then
// recorded as a display list (into the GL call recorder), so an index that escaped the checks
// shows up as an out-of-bounds read under the sanitizers; a second parse replaces the first
// arrays. The animated parser's result is posed at a few times, looped and held, and drawn.
#include <GlRecorder.h>

#include <Engine/assets/AnimatedMilkshapeModel.h>
#include <Engine/assets/MilkshapeModel.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    {
        MilkshapeModel model;
        if (model.parseModelData(data, size, "models\\fuzz.ms3d"))
        {
            model.BuildList();
            model.parseModelData(data, size, "fuzz.ms3d");
            model.BuildList();
        }
    }
    {
        AnimatedMilkshapeModel model;
        if (model.parseModelData(data, size, "fuzz.ms3d"))
            for (float seconds : {0.5f, -3.0f, 1e9f})
            {
                model.setPoseTime(seconds, true);
                model.setPoseFrame(seconds, false);
                model.Render();
            }
    }
    GlRecorder::Reset();
    return 0;
}
