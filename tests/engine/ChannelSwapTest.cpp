// The red-blue exchange of TGA pixels: the vector code gives the plain code's bytes at every
// length around its group sizes, between buffers at every offset and in place.
#include <Engine/assets/ChannelSwap.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;
using Swap = void (*)(unsigned char *, const unsigned char *, std::size_t);

Bytes Noise(std::size_t size, unsigned seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i + seed) * 2654435761u >> 13);
    return bytes;
}

struct SwapCase
{
    unsigned bytesPerPixel;
    Swap chosen;
    Swap plain;
};

TEST(ChannelSwap, PlainCodeExchangesRedAndBlueOnly)
{
    const unsigned char from[7] = {1, 2, 3, 4, 5, 6, 7};
    unsigned char to[7] = {};
    SwapRedBlue24Plain(to, from, 2);
    EXPECT_EQ(Bytes(to, to + 7), (Bytes{3, 2, 1, 6, 5, 4, 0}));
    SwapRedBlue32Plain(to, from, 1);
    EXPECT_EQ(Bytes(to, to + 4), (Bytes{3, 2, 1, 4}));
}

TEST(ChannelSwap, VectorCodeGivesThePlainBytes)
{
    for (const SwapCase &c : {SwapCase{3, SwapRedBlue24, SwapRedBlue24Plain},
                              SwapCase{4, SwapRedBlue32, SwapRedBlue32Plain}})
        for (std::size_t pixels = 0; pixels <= 70; ++pixels)
            for (std::size_t offset = 0; offset < 4; ++offset)
            {
                SCOPED_TRACE(testing::Message() << c.bytesPerPixel << " bytes, " << pixels
                                                << " pixels, offset " << offset);
                const std::size_t size = pixels * c.bytesPerPixel;
                // A guard byte on each side shows a write out of bounds.
                const Bytes from = Noise(size + offset, unsigned(pixels));
                Bytes expected(size + 2, 0xEE), got(size + 2 + offset, 0xEE);
                c.plain(expected.data() + 1, from.data() + offset, pixels);
                c.chosen(got.data() + 1 + offset, from.data() + offset, pixels);
                EXPECT_EQ(Bytes(got.begin() + std::ptrdiff_t(offset), got.end()), expected);

                Bytes inPlace(from.begin() + std::ptrdiff_t(offset), from.end());
                c.chosen(inPlace.data(), inPlace.data(), pixels);
                EXPECT_EQ(inPlace, Bytes(expected.begin() + 1, expected.end() - 1));
            }
}
} // namespace
