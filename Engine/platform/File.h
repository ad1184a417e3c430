// Opening the files the engine reads (TGA images, MS3D models).
#pragma once

#include <cstddef>
#include <cstdio>

// fopen, except that outside Windows a path that cannot be opened as given is tried once more
// with its backslashes read as directory separators: model files made on Windows name their
// textures with backslashes (and the model loader joins relative ones with a backslash).
std::FILE *OpenFile(const char *path, const char *mode);

// The whole file in one new[] buffer of size bytes (one read), or null when it cannot be
// opened or read, or is larger than any file the engine reads.
unsigned char *ReadWholeFile(const char *path, std::size_t &size);
