// Opening the files the engine reads (TGA images, MS3D models).
#pragma once

#include <cstddef>
#include <cstdio>

class FileView;

// fopen, except that outside Windows a path that cannot be opened as given is tried once more
// with its backslashes read as directory separators: model files made on Windows name their
// textures with backslashes (and the model loader joins relative ones with a backslash).
std::FILE *OpenFile(const char *path, const char *mode);

// The bytes of a whole file, mapped where the system can (MappedMemory.h), otherwise read in
// one go. Data() is null when the file cannot be opened or read, or is larger than any file the
// engine reads.
class WholeFile
{
public:
    explicit WholeFile(const char *path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    const unsigned char *Data() const { return data; }
    std::size_t Size() const { return size; }

private:
    FileView *view = nullptr;
    unsigned char *bytes = nullptr; // when read rather than mapped
    const unsigned char *data = nullptr;
    std::size_t size = 0;
};
