#include <Engine/assets/ChannelSwap.h>

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define ENGINE_SHUFFLE_BYTES 1
#include <immintrin.h>
#endif

void SwapRedBlue24Plain(unsigned char *to, const unsigned char *from, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i, to += 3, from += 3)
    {
        const unsigned char blue = from[0];
        to[0] = from[2];
        to[1] = from[1];
        to[2] = blue;
    }
}

namespace
{
// Groups of 32-bit pixels go through a local copy, which tells the compiler that source and
// target do not overlap, and the fixed group size lets it turn the loop into vector code.
template <std::size_t Count> void SwapGroup32(unsigned char *to, const unsigned char *from)
{
    std::uint32_t group[Count];
    std::memcpy(group, from, sizeof group);
    for (std::uint32_t &pixel : group)
        pixel = (pixel & 0xFF00FF00u) | ((pixel >> 16) & 0xFFu) | ((pixel & 0xFFu) << 16);
    std::memcpy(to, group, sizeof group);
}
} // namespace

void SwapRedBlue32Plain(unsigned char *to, const unsigned char *from, std::size_t pixels)
{
    const std::size_t Group = 16;
    std::size_t i = 0;
    for (; i + Group <= pixels; i += Group)
        SwapGroup32<Group>(to + 4 * i, from + 4 * i);
    for (; i < pixels; ++i)
        SwapGroup32<1>(to + 4 * i, from + 4 * i);
}

#if defined(ENGINE_SHUFFLE_BYTES)
namespace
{
// Shuffle masks: byte o of output vector `out` takes the byte at `from + o` of the pixel order
// (the mirrored channel of its pixel), where that byte lies in input vector `in`; 0x80 (a zero)
// elsewhere. Sixteen 24-bit pixels are three vectors; four 32-bit ones are one.
struct Mask
{
    alignas(16) unsigned char bytes[16];
};

constexpr std::size_t SourceOf(std::size_t output, std::size_t bytesPerPixel)
{
    const std::size_t channel = output % bytesPerPixel;
    const std::size_t pixel = output - channel;
    return channel < 3 ? pixel + 2 - channel : output;
}

constexpr Mask MakeMask(std::size_t out, std::size_t in, std::size_t bytesPerPixel)
{
    Mask mask{};
    for (std::size_t o = 0; o < 16; ++o)
    {
        const std::size_t source = SourceOf(16 * out + o, bytesPerPixel);
        mask.bytes[o] = source / 16 == in ? static_cast<unsigned char>(source % 16) : 0x80;
    }
    return mask;
}

// [output][input]
constexpr Mask Masks24[3][3] = {{MakeMask(0, 0, 3), MakeMask(0, 1, 3), MakeMask(0, 2, 3)},
                                {MakeMask(1, 0, 3), MakeMask(1, 1, 3), MakeMask(1, 2, 3)},
                                {MakeMask(2, 0, 3), MakeMask(2, 1, 3), MakeMask(2, 2, 3)}};
constexpr Mask Mask32 = MakeMask(0, 0, 4);

__attribute__((target("ssse3"))) __m128i Shuffled(__m128i value, const Mask &mask)
{
    return _mm_shuffle_epi8(value, _mm_load_si128(reinterpret_cast<const __m128i *>(mask.bytes)));
}

// Sixteen 24-bit pixels. All three inputs are loaded before the first store, so in place works
// too. Each output takes bytes from its neighbouring inputs only.
__attribute__((target("ssse3"))) void Swap16Pixels24(unsigned char *to, const unsigned char *from)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 32));
    const __m128i first = _mm_or_si128(Shuffled(a, Masks24[0][0]), Shuffled(b, Masks24[0][1]));
    const __m128i second =
        _mm_or_si128(_mm_or_si128(Shuffled(a, Masks24[1][0]), Shuffled(b, Masks24[1][1])),
                     Shuffled(c, Masks24[1][2]));
    const __m128i third = _mm_or_si128(Shuffled(b, Masks24[2][1]), Shuffled(c, Masks24[2][2]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), first);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 16), second);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 32), third);
}

__attribute__((target("ssse3"))) void Swap4Pixels32(unsigned char *to, const unsigned char *from)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                     Shuffled(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), Mask32));
}

// Whole groups of Group pixels, then the rest: out of place, as the last whole group again
// (which rewrites the same bytes), in place by the plain code.
template <std::size_t Group, std::size_t BytesPerPixel, typename Whole, typename Plain>
__attribute__((target("ssse3"))) void SwapGroups(unsigned char *to, const unsigned char *from,
                                                 std::size_t pixels, Whole whole, Plain plain)
{
    const std::size_t step = Group * BytesPerPixel;
    std::size_t i = 0;
    for (; i + Group <= pixels; i += Group)
        whole(to + i * BytesPerPixel, from + i * BytesPerPixel);
    if (i == pixels)
        return;
    if (to != from && pixels >= Group)
        whole(to + pixels * BytesPerPixel - step, from + pixels * BytesPerPixel - step);
    else
        plain(to + i * BytesPerPixel, from + i * BytesPerPixel, pixels - i);
}

bool HasByteShuffles()
{
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3") != 0;
    }();
    return has;
}
} // namespace

void SwapRedBlue24(unsigned char *to, const unsigned char *from, std::size_t pixels)
{
    if (HasByteShuffles())
        SwapGroups<16, 3>(to, from, pixels, Swap16Pixels24, SwapRedBlue24Plain);
    else
        SwapRedBlue24Plain(to, from, pixels);
}

void SwapRedBlue32(unsigned char *to, const unsigned char *from, std::size_t pixels)
{
    if (HasByteShuffles())
        SwapGroups<4, 4>(to, from, pixels, Swap4Pixels32, SwapRedBlue32Plain);
    else
        SwapRedBlue32Plain(to, from, pixels);
}
#else
void SwapRedBlue24(unsigned char *to, const unsigned char *from, std::size_t pixels)
{
    SwapRedBlue24Plain(to, from, pixels);
}

void SwapRedBlue32(unsigned char *to, const unsigned char *from, std::size_t pixels)
{
    SwapRedBlue32Plain(to, from, pixels);
}
#endif
