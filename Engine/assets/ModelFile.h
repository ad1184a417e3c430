// Models read from a file whole and parsed from memory. Internal to the library.
#pragma once

#include <Engine/platform/File.h>

// Reads filename whole in one go and hands its bytes to
// model.parseModelData; the textures are loaded only once the whole file has been accepted, so
// a refused file loads none.
template <typename ParsedModel> bool LoadModelFile(ParsedModel &model, const char *filename)
{
    {
        const WholeFile file(filename);
        if (!file.Data() || !model.parseModelData(file.Data(), file.Size(), filename))
            return false;
    }
    model.reloadTextures();
    return true;
}
