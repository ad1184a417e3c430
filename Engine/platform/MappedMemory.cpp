#include <Engine/platform/MappedMemory.h>

#include <cstdint>
#include <cstdlib>

#if defined(_WIN32)
FileView::FileView(std::FILE *, std::size_t) {}

FileView::~FileView() = default;

void *AllocateForWriting(std::size_t size)
{
    return std::malloc(size);
}
#else
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Buffers smaller than two large pages gain nothing from the hint.
[[maybe_unused]] constexpr std::size_t LargePage = std::size_t(2) << 20;

std::size_t PageSize()
{
    const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? std::size_t(size) : 4096;
}
} // namespace

FileView::FileView(std::FILE *file, std::size_t length)
{
    const int descriptor = fileno(file);
    const long position = std::ftell(file);
    struct stat about = {};
    if (length == 0 || descriptor < 0 || position < 0 || fstat(descriptor, &about) != 0 ||
        !S_ISREG(about.st_mode) || std::uint64_t(about.st_size) < std::uint64_t(position) ||
        std::uint64_t(about.st_size) - std::uint64_t(position) < length)
        return;
    // Maps start on a page; the view starts where the stream stands.
    const std::size_t skip = std::size_t(position) % PageSize();
    if (length > SIZE_MAX - skip)
        return;
    // Populated at once: the loaders read every byte, and one call beats a fault per page.
    void *pages = mmap(nullptr, skip + length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor,
                       off_t(position) - off_t(skip));
    if (pages == MAP_FAILED)
        return;
    mapping = pages;
    mappingLength = skip + length;
    data = static_cast<const unsigned char *>(pages) + skip;
}

FileView::~FileView()
{
    if (mapping)
        munmap(mapping, mappingLength);
}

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
