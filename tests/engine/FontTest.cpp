// The bitmap font against the GL call recorder: the glyph lists, the exact calls of a print,
// and what reaches glCallLists for formatted, over-long and unprintable text.
#include "RecordedCalls.h"
#include "TgaFiles.h"

#include <Engine/assets/Font.h>
#include <Engine/platform/GL.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// Width and height differ so that an exchange of the two shows in the recorded vertices.
const int GlyphWidth = 12;
const int GlyphHeight = 20;

// A font made with a 1 x 1 texture (the recorder does not care what it shows).
CEng_Font InitFont()
{
    // Static, so the texture file is written once and then shared by every font made here.
    static const std::string texture =
        WriteScratchFile("font", TgaHeader(2, 1, 1, 24) + Bytes{255, 255, 255});
    CEng_Font font;
    font.Font_Init(texture.c_str(), GlyphWidth, GlyphHeight);
    return font;
}

// The calls recorded into glyph list `list`.
std::vector<std::string> ListContents(unsigned int list)
{
    // Walks the log in order: a glNewList for the wanted list opens it, one for another list
    // closes it, and so does glEndList. Those framing calls are not returned themselves.
    std::vector<std::string> contents;
    bool inside = false;
    for (const GlCall &call : GlRecorder::Calls())
    {
        if (call.name == "glNewList")
            inside = call.args[0] == list;
        else if (call.name == "glEndList")
            inside = false;
        else if (inside)
            contents.push_back(call.ToString());
    }
    return contents;
}

// The bytes of the one glCallLists of the last print.
std::string PrintedBytes()
{
    // The recorder keeps the bytes handed to glCallLists along with the arguments. If no such call
    // was made the result is an empty string, so the failed check is reported without indexing an
    // empty vector.
    const std::vector<GlCall> calls = GlRecorder::CallsNamed("glCallLists");
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? "" : std::string(calls[0].data.begin(), calls[0].data.end());
}

// The exact sequence of one print. The list base is ListBase - 32, so a character code selects its
// list directly: 'A', code 65, gives ListBase + 33. The subtraction is unsigned and wraps for a
// ListBase below 32, so 1 becomes 4294967265, and that wrapped value is what the log must show.
// Both matrix stacks are popped again, with the modelview matrix left as the current one.
std::vector<std::string> PrintCalls(const CEng_Font &font, int x, int y, int width, int height,
                                    const std::string &text)
{
    return {Call("glEnable", {GL_TEXTURE_2D}),
            Call("glPushAttrib", {GL_TEXTURE_BIT}),
            Call("glBlendFunc", {GL_SRC_ALPHA, GL_ONE}),
            Call("glDisable", {GL_LIGHTING}),
            Call("glEnable", {GL_BLEND}),
            Call("glBindTexture", {GL_TEXTURE_2D, double(font.TextureId)}),
            Call("glDisable", {GL_DEPTH_TEST}),
            Call("glMatrixMode", {GL_PROJECTION}),
            Call("glPushMatrix"),
            Call("glLoadIdentity"),
            Call("glOrtho", {0, double(width), 0, double(height), -1, 1}),
            Call("glMatrixMode", {GL_MODELVIEW}),
            Call("glPushMatrix"),
            Call("glLoadIdentity"),
            Call("glTranslated", {double(x), double(y), 0}),
            Call("glListBase", {double(font.ListBase - 32)}),
            Call("glCallLists", {double(text.size()), GL_UNSIGNED_BYTE}),
            Call("glMatrixMode", {GL_PROJECTION}),
            Call("glPopMatrix"),
            Call("glMatrixMode", {GL_MODELVIEW}),
            Call("glPopMatrix"),
            Call("glEnable", {GL_DEPTH_TEST}),
            Call("glDisable", {GL_TEXTURE_2D}),
            Call("glDisable", {GL_BLEND}),
            Call("glEnable", {GL_LIGHTING}),
            Call("glPopAttrib")};
}
} // namespace

TEST(FontTest, InitMakesNinetyFiveGlyphListsWithTheTextureBound)
{
    GlRecorder::Reset();
    const CEng_Font font = InitFont();
    EXPECT_NE(font.TextureId, 0u);
    EXPECT_THAT(GlRecorder::CallsNamed("glGenLists"), testing::SizeIs(1));
    EXPECT_EQ(GlRecorder::CallsNamed("glGenLists")[0].ToString(), Call("glGenLists", {95}));
    const std::vector<GlCall> lists = GlRecorder::CallsNamed("glNewList");
    // One list for each code from 32 to 126. Fatal, because the loop indexes 95 entries.
    ASSERT_EQ(lists.size(), 95u);
    for (unsigned int g = 0; g < 95; ++g)
        EXPECT_EQ(lists[g].ToString(), Call("glNewList", {double(font.ListBase + g), GL_COMPILE}));
    // The font texture is bound outside any list, right after the lists are named.
    const std::vector<std::string> calls = GlRecorder::CallStrings();
    const auto named = std::find(calls.begin(), calls.end(), Call("glGenLists", {95}));
    // The next line reads the call after glGenLists, so there has to be one.
    ASSERT_NE(named + 1, calls.end());
    EXPECT_EQ(*(named + 1), Call("glBindTexture", {GL_TEXTURE_2D, double(font.TextureId)}));
}

TEST(FontTest, EachGlyphDrawsItsCellAndAdvances)
{
    // The texture is a grid of 16 columns and 8 rows, so a cell is 0.0625 wide and 0.125 high.
    // Rows count from the top but t from the bottom: glyph 33 is 2 * 16 + 1, so its left edge is 1
    // / 16 = 0.0625 and its bottom 1 - 3 / 8 = 0.625.
    const struct
    {
        char code;
        float left, bottom; // s and t of the cell's lower-left corner
    } cases[] = {
        {' ', 0, 0.875f},       // glyph 0: top-left cell
        {'A', 0.0625f, 0.625f}, // glyph 33: column 1 of row 2
        {'o', 0.9375f, 0.375f}, // glyph 79: last column of row 4
        {'~', 0.875f, 0.25f},   // glyph 94: column 14 of row 5
    };
    GlRecorder::Reset();
    const CEng_Font font = InitFont();
    for (const auto &c : cases)
    {
        const float right = c.left + 0.0625f;
        const float top = c.bottom + 0.125f;
        // The strip goes upper right, upper left, lower right, lower left. The closing translation
        // moves on by one glyph width, which is how a single glCallLists sets the characters side
        // by side.
        EXPECT_THAT(
            ListContents(font.ListBase + unsigned(c.code - 32)),
            ElementsAre(Call("glBegin", {GL_TRIANGLE_STRIP}), Call("glTexCoord2f", {right, top}),
                        Call("glVertex2i", {GlyphWidth, GlyphHeight}),
                        Call("glTexCoord2f", {c.left, top}), Call("glVertex2i", {0, GlyphHeight}),
                        Call("glTexCoord2f", {right, c.bottom}),
                        Call("glVertex2i", {GlyphWidth, 0}),
                        Call("glTexCoord2f", {c.left, c.bottom}), Call("glVertex2i", {0, 0}),
                        Call("glEnd"), Call("glTranslated", {GlyphWidth, 0, 0})))
            << "code " << c.code;
    }
}

TEST(FontTest, AMissingTextureStillGivesTheLists)
{
    // In place before the font is loaded, so that it catches the message boxes of the failed load.
    BoxCapture capture;
    GlRecorder::Reset();
    CEng_Font font;
    font.Font_Init(ScratchPath("no-such-font.tga").c_str(), 16, 16);
    EXPECT_EQ(font.TextureId, 0u);
    EXPECT_EQ(GlRecorder::CallsNamed("glNewList").size(), 95u);
    EXPECT_EQ(capture.Boxes().size(), 3u) << "the loader's two and the one naming the file";
}

TEST(FontTest, BothPrintsSetUpTheirProjectionAndDrawWithOneCallLists)
{
    CEng_Font font = InitFont();
    // Drops the calls of loading, so that the log holds the print alone.
    GlRecorder::Reset();
    // This form takes no size and uses a projection of 800 x 600.
    font.glPrint(10, 20, "Hi %d", 7);
    EXPECT_THAT(GlRecorder::CallStrings(),
                ElementsAreArray(PrintCalls(font, 10, 20, 800, 600, "Hi 7")));
    EXPECT_EQ(PrintedBytes(), "Hi 7");

    GlRecorder::Reset();
    // A negative position reaches the translation as it is, without clamping.
    font.glPrint(-3, 4, 640, 480, "%s|%c", "ab", 'z');
    EXPECT_THAT(GlRecorder::CallStrings(),
                ElementsAreArray(PrintCalls(font, -3, 4, 640, 480, "ab|z")));
    EXPECT_EQ(PrintedBytes(), "ab|z");
}

TEST(FontTest, TextIsCutAt255AndBytesWithoutAGlyphAreSkipped)
{
    CEng_Font font = InitFont();
    const std::string longLine(300, 'x');
    // The last case tells the two orders apart. Its 260 characters are cut to 250 y and 5 line
    // breaks, and skipping those leaves 250; skipping first would have kept the two z. The
    // control-byte string is written in pieces because a hex escape takes in all hex digits that
    // follow, so \x7f directly before b would become one longer escape.
    const struct
    {
        std::string formatted, printed;
    } cases[] = {
        {"", ""},
        {longLine, std::string(255, 'x')},
        {" !~", " !~"},
        {"A\tB\nC\rD", "ABCD"},
        {"\x1f"
         "a\x7f"
         "b\x80"
         "c\xff",
         "abc"},
        // Cut first, then skipped: what lay past 255 is gone even when bytes are dropped.
        {std::string(250, 'y') + "\n\n\n\n\n\n\n\n" + "zz", std::string(250, 'y')},
    };
    for (const auto &c : cases)
    {
        GlRecorder::Reset();
        // The text goes in as an argument, so a percent sign in it would not be read as a format.
        font.glPrint(0, 0, "%s", c.formatted.c_str());
        // The empty string still makes its one glCallLists, with a count of 0.
        EXPECT_EQ(PrintedBytes(), c.printed) << c.formatted;
        // A string is one glCallLists whatever its length; the list base maps code 32 to
        // the font's first list.
        EXPECT_EQ(GlRecorder::CallsNamed("glCallLists")[0].args[0], double(c.printed.size()));
    }
}

TEST(FontTest, ANullFormatOrAFontWithoutListsDrawsNothing)
{
    CEng_Font font = InitFont();
    GlRecorder::Reset();
    font.glPrint(0, 0, nullptr);
    font.glPrint(0, 0, 100, 100, nullptr);
    EXPECT_THAT(GlRecorder::Calls(), IsEmpty());

    // Never initialised, so it has no lists. The print must give up before its first state change,
    // or the log would no longer be empty.
    CEng_Font unset;
    unset.glPrint(0, 0, "text");
    EXPECT_THAT(GlRecorder::Calls(), IsEmpty());
}

TEST(FontTest, ShutdownDeletesTheListsAndTheTexture)
{
    CEng_Font font = InitFont();
    CEng_Font copy;
    // Assignment copies the names of the lists and the texture and makes no new ones, so both
    // fonts refer to the same GL objects.
    copy = font;
    EXPECT_EQ(copy.ListBase, font.ListBase);
    EXPECT_EQ(copy.TextureId, font.TextureId);
    // Noted before the shutdown, after which the font no longer has lists to draw with.
    const unsigned int lists = font.ListBase;
    const unsigned int texture = font.TextureId;
    GlRecorder::Reset();
    font.Font_Shutdown();
    EXPECT_THAT(GlRecorder::CallStrings(),
                ElementsAre(Call("glDeleteLists", {double(lists), 95}),
                            Call("glDeleteTextures", {1, double(texture)})));
    GlRecorder::Reset();
    font.glPrint(0, 0, "gone");
    // A second shutdown must not delete the same names again, since GL may have handed them out
    // anew by then.
    font.Font_Shutdown();
    EXPECT_THAT(GlRecorder::Calls(), IsEmpty());
}
