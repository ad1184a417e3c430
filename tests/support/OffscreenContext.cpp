#include "OffscreenContext.h"

#include <GL/osmesa.h>

#include <cstddef>

using std::size_t;

OffscreenContext::OffscreenContext(int width, int height)
    : width(width), height(height), buffer(size_t(width) * size_t(height) * 4)
{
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
