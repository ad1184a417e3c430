#include <Engine/platform/LargeBuffer.h>

#include <cstdint>
#include <cstdlib>

#if defined(_WIN32)
void *AllocateForWriting(std::size_t size)
{
    return std::malloc(size);
}
#else
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Buffers smaller than two large pages gain nothing from the hint.
[[maybe_unused]] constexpr std::size_t LargePage = std::size_t(2) << 20;

[[maybe_unused]] std::size_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? std::size_t(size) : 4096;
}
} // namespace

void *AllocateForWriting(std::size_t size)
{
    void *buffer = std::malloc(size);
#if defined(MADV_HUGEPAGE)
    if (!buffer || size < 2 * LargePage)
        return buffer;
    // The hint applies to whole pages inside the block; the kernel uses large ones where
    // they fit. A refusal changes nothing but the speed.
    const std::uintptr_t page = PageSize();
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer);
    const std::uintptr_t first = (start + page - 1) & ~(page - 1);
    const std::uintptr_t end = (start + size) & ~(page - 1);
    madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#endif
    return buffer;
}
#endif
