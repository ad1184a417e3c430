// Memory the system hands out by pages: read-only views of open files, so that a loader reads
// a file's bytes where the page cache holds them rather than copying them first, and buffers
// that are about to be written whole.
#pragma once

#include <cstddef>
#include <cstdio>

// The next length bytes of an open file, from its current position, mapped where the system
// can (a regular file with a descriptor, on POSIX). Data() is null where it cannot (a memory
// stream, a pipe, Windows, a length of 0): the caller then reads the stream as usual. The
// stream's position is left as it is. The bytes must be in the file: callers measure first.
class FileView
{
public:
    FileView(std::FILE *file, std::size_t length);
    ~FileView();
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    const unsigned char *Data() const { return data; }

private:
    void *mapping = nullptr;
    std::size_t mappingLength = 0;
    const unsigned char *data = nullptr;
};

// malloc for a buffer that is about to be written whole: where the system offers it, a large
// buffer is backed by large pages, so filling it takes one page fault per 2 MiB rather than
// one per 4 KiB. Released with free.
void *AllocateForWriting(std::size_t size);
