// Models read from a file whole and parsed from memory. Internal to the library.
#pragma once

#include <Engine/platform/File.h>

#include <cstddef>
#include <memory>

// Reads filename in one go and hands its bytes to model.parseModelData; the textures are loaded
// only once the whole file has been accepted, so a refused file loads none.
template <typename ParsedModel> bool LoadModelFile(ParsedModel &model, const char *filename)
{
    std::size_t size = 0;
    const std::unique_ptr<unsigned char[]> bytes(ReadWholeFile(filename, size));
    if (!bytes || !model.parseModelData(bytes.get(), size, filename))
        return false;
    model.reloadTextures();
    return true;
}
