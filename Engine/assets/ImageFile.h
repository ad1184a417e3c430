// Image files read whole into memory and decoded (Engine/assets/ImageDecoder.h). Internal to
// the library.
#pragma once

#include <Engine/assets/ImageDecoder.h>

// Opens filename as the engine opens every file (backslashes tried as separators outside
// Windows), reads at most the decoder's size limit and decodes what it holds. On failure
// image.pixels is null.
ImageProblem DecodeImageFile(const char *filename, DecodedImage &image);
