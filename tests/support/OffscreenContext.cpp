#include "OffscreenContext.h"

#include <GL/osmesa.h>

#include <cstddef>
#include <cstdlib>

using std::size_t;

// Mesa keeps some allocations until exit; LeakSanitizer is told about those libraries and
// nothing else, so leaks of our own code are still reported.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libOSMesa\nleak:libglapi\nleak:libLLVM\nleak:swrast_dri\nleak:libgallium\n";
}

OffscreenContext::OffscreenContext(int width, int height)
    : width(width), height(height), buffer(size_t(width) * size_t(height) * 4)
{
    // One rasteriser thread is plenty for test pictures and keeps small machines responsive.
    setenv("LP_NUM_THREADS", "1", 0);
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_RGBA, 24, 8, 0, nullptr);
    if (!ctx)
        return;
    context = ctx;
    current = OSMesaMakeCurrent(ctx, buffer.data(), GL_UNSIGNED_BYTE, width, height) == GL_TRUE;
    if (current)
    {
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
}

OffscreenContext::~OffscreenContext()
{
    // Mesa crashes destroying a context that still has drawing queued.
    if (current)
        glFinish();
    if (context)
        OSMesaDestroyContext(static_cast<OSMesaContext>(context));
}

const std::vector<uint8_t> &OffscreenContext::Pixels()
{
    glFinish();
    return buffer;
}

RGBA OffscreenContext::Pixel(int x, int y)
{
    const uint8_t *p = &Pixels()[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return RGBA{p[0], p[1], p[2], p[3]};
}
