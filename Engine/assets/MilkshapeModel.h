// The model read from an MS3D file (identifier "MS3D000000", version 3 or later): static
// geometry and materials only; joints and animation after the material section are ignored
// here (AnimatedMilkshapeModel reads them).
#pragma once

#include <Engine/Export.h>
#include <Engine/assets/Model.h>

#include <cstddef>

class ENGINE_API MilkshapeModel : public Model
{
public:
    MilkshapeModel() = default;
    MilkshapeModel(const MilkshapeModel &) = default;
    MilkshapeModel &operator=(const MilkshapeModel &) = default;
    ~MilkshapeModel() override;

    // Reads the whole file in one go, parses it with parseModelData and then loads the
    // materials' textures (so the GL context must be current). False, with the model unchanged,
    // when the file cannot be read or parseModelData refuses it; true otherwise, also when a
    // texture fails to load (that material's textureId is then 0).
    bool loadModelData(const char *filename) override;

    // Fills the arrays from the size bytes of a whole MS3D file; filename is where it came
    // from, for resolving ".\"-relative texture paths. Loads no textures (every textureId is 0);
    // its only GL calls delete the textures of arrays it replaces. Refuses (false, model unchanged,
    // nothing left allocated) a wrong identifier, a version below 3, bytes that end before the
    // sections do, and any vertex, triangle or material index outside what the file holds, so the
    // arrays always satisfy what drawing relies on. On success the arrays held before are released,
    // unless a copy still shares them; the display list is left as it is.
    bool parseModelData(const unsigned char *bytes, std::size_t size, const char *filename);

protected:
    // The header and the four geometry sections, checked as parseModelData does, into parsed
    // (an empty scratch model); the number of bytes they take, or 0 on refusal.
    static std::size_t parseGeometry(const unsigned char *bytes, std::size_t size,
                                     const char *filename, Model &parsed);
};
