// Feeds arbitrary bytes to the MS3D parser. Whatever it accepts is then recorded as a display
// list (into the GL call recorder), so an index that escaped the checks shows up as an
// out-of-bounds read under the sanitizers; a second parse replaces the first arrays.
#include <GlRecorder.h>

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
    GlRecorder::Reset();
    return 0;
}
