// Opening the files the engine reads (TGA images, MS3D models).
#pragma once

#include <cstddef>
#include <cstdio>

// fopen, except that outside Windows a path that cannot be opened as given is tried once more
// with its backslashes read as directory separators: model files made on Windows name their
// textures with backslashes (and the model loader joins relative ones with a backslash).
std::FILE *OpenFile(const char *path, const char *mode);

// Files are read, never mapped: a file that another process cuts short while it is loaded
// then gives a short read, which the loaders refuse, where a mapping would end the program.

// Up to length bytes of an open stream from where it stands, read with one call into a buffer
// of their own: fewer when the stream ends first, as a file cut short after it was measured
// does. Data() is null only when memory runs out.
class StreamBytes
{
public:
    StreamBytes(std::FILE *file, std::size_t length);
    ~StreamBytes();
    StreamBytes(const StreamBytes &) = delete;
    StreamBytes &operator=(const StreamBytes &) = delete;

    const unsigned char *Data() const { return bytes; }
    std::size_t Size() const { return size; }

private:
    unsigned char *bytes = nullptr;
    std::size_t size = 0;
};

// The bytes of a whole file, read in one go. Data() is null when the file cannot be opened or
// read whole, or is larger than any file the engine reads.
class WholeFile
{
public:
    explicit WholeFile(const char *path);
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    const unsigned char *Data() const { return bytes; }
    std::size_t Size() const { return size; }

private:
    unsigned char *bytes = nullptr;
    std::size_t size = 0;
};
