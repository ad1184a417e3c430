// The TGA loader on hand-built files (every refusal, each kind of packet, both bit depths) and
// the calls LoadGLTexture makes for its upload, rows bottom first, or for a refusal.
#include "TgaFiles.h"

#include <Engine/assets/Texture.h>
#include <Engine/platform/GL.h>

#include <GlRecorder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

namespace
{
// Each refusal shows its one box, returns false, closes the file and leaves Pixels as the caller
// had it or, once the image size was known, null.
TEST(TgaLoader, RefusesBadFilesWithTheirMessage)
{
    for (const Refusal &refusal : RefusedFiles())
    {
        SCOPED_TRACE(refusal.name);
        // LoadFromFile makes the closed-file check itself: it compares the next free descriptor
        // before and after the load.
        const Outcome outcome = LoadFromFile(refusal.name, refusal.file);
        EXPECT_FALSE(outcome.loaded);
        // Comparing the whole vector also catches a second box or a missing one.
        EXPECT_EQ(outcome.boxes, std::vector<Box>{refusal.box});
        // FreshTexture put the address of a static marker in Pixels, so a reader that wrote
        // nothing leaves that address and one that cleared the member leaves null.
        EXPECT_EQ(outcome.texture.Pixels, refusal.clearsPixels ? nullptr : UntouchedPixels());
    }
}

TEST(TgaLoader, MissingFileShowsMessageThenName)
{
    // The capture has to exist before the load: its constructor installs the recording handler and
    // empties the list, which is static and shared by all captures.
    BoxCapture capture;
    CEng_Texture texture = FreshTexture();
    char name[] = "no-such-dir/missing.tga";
    EXPECT_FALSE(LoadTGA(&texture, name));
    // The name arrives as the text of a second box, with the same caption as the first.
    EXPECT_EQ(capture.Boxes(), (std::vector<Box>{ErrorBox("Could not open texture file"),
                                                 ErrorBox("no-such-dir/missing.tga")}));
    EXPECT_EQ(texture.Pixels, UntouchedPixels());
}

// Sizes, pixels in file order with red and blue exchanged, and Format set by the type-2 reader
// only.
TEST(TgaLoader, DecodesBothTypes)
{
    for (const Decoded &decoded : DecodedFiles())
    {
        SCOPED_TRACE(decoded.name);
        const Outcome outcome = LoadFromFile(decoded.name, decoded.file);
        // A refused load leaves Pixels null or at the one-byte marker, so the test must stop here,
        // before the pixel comparison reads through it.
        ASSERT_TRUE(outcome.loaded);
        EXPECT_TRUE(outcome.boxes.empty());
        const CEng_Texture &texture = outcome.texture;
        EXPECT_EQ(texture.Width, decoded.width);
        EXPECT_EQ(texture.Height, decoded.height);
        EXPECT_EQ(texture.BitsPerPixel, decoded.bits);
        // For type 10 the expected value is the 0xDEAD that FreshTexture stored, which shows that
        // the reader left Format alone.
        EXPECT_EQ(texture.Format, ExpectedFormat(decoded));
        EXPECT_EQ(Bytes(texture.Pixels, texture.Pixels + decoded.pixels.size()), decoded.pixels);
        // The pixel buffer belongs to the caller after a successful load; Outcome holds just the
        // pointer and has no destructor to release it.
        std::free(texture.Pixels);
    }
}

TEST(TgaLoader, AssignmentCopiesMembersAndSharesPixels)
{
    unsigned char pixels[3] = {1, 2, 3};
    // Depth, width, height and id all differ, so an assignment that mixes up two members fails
    // below. The pixels live on the stack, so nothing here may free them.
    const CEng_Texture source{pixels, 24, 5, 6, 7, GL_RGB};
    CEng_Texture copy = FreshTexture();
    EXPECT_EQ(&(copy = source), &copy);
    EXPECT_EQ(copy.Pixels, pixels);
    EXPECT_EQ(copy.BitsPerPixel, 24u);
    EXPECT_EQ(copy.Width, 5u);
    EXPECT_EQ(copy.Height, 6u);
    EXPECT_EQ(copy.TextureId, 7u);
    EXPECT_EQ(copy.Format, unsigned(GL_RGB));
}

// Builds the text form in which GlRecorder reports a call, for comparison with CallStrings.
std::string Call(const char *name, std::initializer_list<long> args)
{
    std::string text = std::string(name) + "(";
    // The text ends in '(' just before the first argument, so {1} gives "(1)" and {8, 1} gives
    // "(8, 1)".
    for (long arg : args)
        text += (text.back() == '(' ? "" : ", ") + std::to_string(arg);
    return text + ")";
}

struct Upload
{
    const char *name;
    Bytes file;
    // The component count, 1, 3 or 4, which glTexImage2D takes as internal format.
    long internalFormat;
    long format;
    long width, height;
    // The bytes expected in the upload: bottom row first, red and blue exchanged.
    Bytes pixels;
};

// Rows go up tightly packed whatever the host's unpack alignment, which is put back afterwards;
// the formats follow the bit depth for both file types.
TEST(LoadGLTexture, UploadsTheImageAndRestoresUnpackAlignment)
{
    // In Rle24 the run of four fills the first row of three and starts the second, which the raw
    // packet completes. Its rows are 9 bytes, so an alignment of 8 would make GL expect padding.
    // TopFirstTurnedUpright has descriptor bit 0x20 set: rows {1, 2, 3} and {4, 5, 6} change
    // places, then red and blue do, giving 6, 5, 4, 3, 2, 1. Grey rows are one byte wide and only
    // change places.
    const std::vector<Upload> uploads = {
        {"Rle24", Compressed(3, 2, 24) + RunPacket(4, {1, 2, 3}) + RawPacket({4, 5, 6, 7, 8, 9}, 3),
         3, GL_RGB, 3, 2, Repeated({3, 2, 1}, 4) + Bytes{6, 5, 4, 9, 8, 7}},
        {"Raw32",
         Uncompressed(1, 2, 32) + Bytes{1, 2, 3, 4, 5, 6, 7, 8},
         4,
         GL_RGBA,
         1,
         2,
         {3, 2, 1, 4, 7, 6, 5, 8}},
        {"TopFirstTurnedUpright", TgaHeader(2, 1, 2, 24, 0x20) + Bytes{1, 2, 3, 4, 5, 6}, 3, GL_RGB,
         1, 2, Bytes{6, 5, 4, 3, 2, 1}},
        {"GreyAsLuminance", TgaHeader(3, 1, 2, 8) + Bytes{10, 20}, 1, GL_LUMINANCE, 1, 2,
         Bytes{10, 20}},
        {"GreyTopFirstAsLuminance", TgaHeader(3, 1, 2, 8, 0x20) + Bytes{10, 20}, 1, GL_LUMINANCE, 1,
         2, Bytes{20, 10}},
    };
    for (const Upload &upload : uploads)
    {
        SCOPED_TRACE(upload.name);
        const std::string path = WriteScratchFile(upload.name, upload.file);
        GlRecorder::Reset();
        // 8 is neither GL's default of 4 nor the 1 used for the upload, so putting back a fixed
        // value would show. Coming after Reset, this call is itself the first one expected.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
        BoxCapture capture;
        EXPECT_EQ(LoadGLTexture(path.c_str()), 1u);
        EXPECT_TRUE(capture.Boxes().empty());
        // The list fixes the order too: alignment is read before it is set to 1, and restored
        // after the image call. The pixel pointer is not part of the text, so the data is compared
        // separately below.
        const std::vector<std::string> expected = {
            Call("glPixelStorei", {GL_UNPACK_ALIGNMENT, 8}),
            Call("glGenTextures", {1}),
            Call("glBindTexture", {GL_TEXTURE_2D, 1}),
            Call("glGetIntegerv", {GL_UNPACK_ALIGNMENT}),
            Call("glPixelStorei", {GL_UNPACK_ALIGNMENT, 1}),
            Call("glTexImage2D", {GL_TEXTURE_2D, 0, upload.internalFormat, upload.width,
                                  upload.height, 0, upload.format, GL_UNSIGNED_BYTE}),
            Call("glPixelStorei", {GL_UNPACK_ALIGNMENT, 8}),
            Call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR}),
            Call("glTexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR}),
        };
        EXPECT_EQ(GlRecorder::CallStrings(), expected);
        const std::vector<GlCall> images = GlRecorder::CallsNamed("glTexImage2D");
        // Guards the access to images[0].
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].data, upload.pixels);
        std::remove(path.c_str());
    }
}

// A PNG signature and header chunk (its checksum is not looked at), nothing after it.
Bytes PngHead(unsigned width, unsigned height)
{
    // The 8-byte signature, then the chunk length 13 (two 4-byte sides and five more bytes) and
    // the chunk type.
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores numbers with the high byte first: 20000 becomes 0, 0, 0x4E, 0x20.
    for (const unsigned side : {width, height})
        png = png + Bytes{static_cast<unsigned char>(side >> 24),
                          static_cast<unsigned char>(side >> 16),
                          static_cast<unsigned char>(side >> 8), static_cast<unsigned char>(side)};
    // Bit depth 8, colour type 2 (RGB), three zero method bytes, then four bytes in the checksum's
    // place.
    return png + Bytes{8, 2, 0, 0, 0, 0, 0, 0, 0};
}

struct TextureRefusal
{
    const char *name;
    Bytes file;
    std::vector<Box> loaderBoxes; // what LoadTGA says about the file
    // The end of the last box's text, after the path and a colon.
    const char *reason;
};

// A texture that cannot be loaded gives 0 and makes no GL call. The TGA loader's boxes come as
// they always did, then one that names the file and says why.
TEST(LoadGLTexture, RefusalsNameTheFileAndTheReason)
{
    const Box invalidImage{"TGA file be type 2 or type 10 ", "Invalid Image"};
    // NotAnImage has 9 bytes, fewer than the 12-byte header; NoKnownHeader has enough but matches
    // nothing. TgaShort holds 5 of 6 pixel bytes, SixteenBitTgaShort 10 of 32, GreyTgaShort 10 of
    // 16. TgaPacketPastEnd puts four pixels into an image of three. TgaTooLarge expects no loader
    // box, just the final one. PngTooManyPixels has sides shorter than the 20000 refused above it,
    // but 268435456 pixels.
    const std::vector<TextureRefusal> refusals = {
        {"NotAnImage",
         {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'},
         {ErrorBox("Could not read file header")},
         "not an image this engine reads"},
        {"NoKnownHeader", Bytes(64, 'x'), {invalidImage}, "not an image this engine reads"},
        {"TgaShort",
         Uncompressed(2, 1, 24) + Bytes(5, 1),
         {ErrorBox("Could not read image data")},
         "truncated"},
        {"TgaPacketPastEnd",
         Compressed(3, 1, 24) + RunPacket(2, {1, 2, 3}) + RunPacket(2, {1, 2, 3}),
         {ErrorBox("Too many pixels read")},
         "damaged"},
        {"TgaTooLarge", Uncompressed(20000, 1, 24), {}, "too large"},
        {"SixteenBitTgaShort",
         Uncompressed(4, 4, 16) + Bytes(10, 1),
         {ErrorBox("Invalid texture information")},
         "truncated"},
        {"GreyTgaShort", TgaHeader(3, 4, 4, 8) + Bytes(10, 1), {invalidImage}, "truncated"},
        {"PngWithoutPixels", PngHead(4, 4), {invalidImage}, "truncated"},
        {"PngTooLarge", PngHead(20000, 4), {invalidImage}, "too large"},
        {"PngTooManyPixels", PngHead(16384, 16384), {invalidImage}, "too large"},
    };
    for (const TextureRefusal &refusal : refusals)
    {
        SCOPED_TRACE(refusal.name);
        // WriteScratchFile appends ".tga" to PNG data as well, so those rows must be recognised by
        // content.
        const std::string path = WriteScratchFile(refusal.name, refusal.file);
        GlRecorder::Reset();
        BoxCapture capture;
        EXPECT_EQ(LoadGLTexture(path.c_str()), 0u);
        std::vector<Box> expected = refusal.loaderBoxes;
        expected.push_back(
            ErrorBox(("Could not load texture " + path + ": " + refusal.reason).c_str()));
        EXPECT_EQ(capture.Boxes(), expected);
        // Not even glGenTextures may run, so a refusal leaves no texture name behind.
        EXPECT_TRUE(GlRecorder::Calls().empty());
        std::remove(path.c_str());
    }
}

TEST(LoadGLTexture, MissingFileShowsTheLoaderBoxesAndTheNamedOne)
{
    // Despite the .png ending, the TGA loader's two boxes are expected before the one with the
    // reason.
    const std::string path = "no-such-dir/missing.png";
    GlRecorder::Reset();
    BoxCapture capture;
    EXPECT_EQ(LoadGLTexture(path.c_str()), 0u);
    EXPECT_EQ(capture.Boxes(),
              (std::vector<Box>{ErrorBox("Could not open texture file"), ErrorBox(path.c_str()),
                                ErrorBox("Could not load texture no-such-dir/missing.png: "
                                         "cannot be opened")}));
    EXPECT_TRUE(GlRecorder::Calls().empty());
}
} // namespace
