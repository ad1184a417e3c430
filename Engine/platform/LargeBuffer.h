// Buffers that are about to be written whole, such as a decoded image or a file read in one go.
#pragma once

#include <cstddef>

// malloc for a buffer that is about to be written whole: where the system offers it, a large
// buffer is backed by large pages, so filling it takes one page fault per 2 MiB rather than
// one per 4 KiB. Released with free.
void *AllocateForWriting(std::size_t size);
