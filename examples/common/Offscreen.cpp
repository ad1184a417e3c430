/*
 * Opens Mesa's surfaceless EGL display, makes a pbuffer and a desktop GL context on it, and later
 * reads the finished picture back into a PNG. Create stores each handle in a member as soon as it
 * exists, so when a later step fails the destructor still releases what was made. WritePicture
 * takes no context argument: it reads from whichever one is current, so it must run before the
 * OffscreenContext is destroyed.
 */
#include "Offscreen.h"

#include <EGL/eglext.h>
#include <GL/gl.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// Call it directly after the failed step, since eglGetError reports on the latest EGL call. The
// constant false lets Create report and fail in one statement.
bool Failure(const char *program, const char *what)
{
    std::fprintf(stderr, "%s: %s (EGL error 0x%x)\n", program, what, unsigned(eglGetError()));
    return false;
}

} // namespace

OffscreenContext::~OffscreenContext()
{
    if (display == EGL_NO_DISPLAY)
        return;
    // EGL puts off destroying a context or surface that is still current, so both are let go
    // first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE)
        eglDestroySurface(display, surface);
    // The display itself stays initialised until the process ends: terminating it unloads
    // Mesa's driver while the driver still holds allocations of its own, which leak checkers
    // then report without being able to name where they came from.
}

bool OffscreenContext::Create(const char *program, int width, int height)
{
    const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return Failure(program, "EGL cannot open a display without a window system");
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        // Makes the destructor return at once, as nothing has been created on this display.
        display = EGL_NO_DISPLAY;
        return Failure(program, "cannot open Mesa's surfaceless EGL display");
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_DEPTH_SIZE,
                                       24,
                                       EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    // eglChooseConfig can succeed without a match, so the count is checked too.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
        return Failure(program, "no EGL configuration for an RGBA picture with depth");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE)
        return Failure(program, "cannot make an offscreen buffer of that size");
    // The bound API decides which kind of context eglCreateContext makes, and EGL starts out with
    // OpenGL ES, so this has to come first.
    if (!eglBindAPI(EGL_OPENGL_API))
        return Failure(program, "EGL offers no desktop OpenGL");
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
        return Failure(program, "cannot create an OpenGL context");
    if (!eglMakeCurrent(display, surface, surface, context))
        return Failure(program, "cannot make the OpenGL context current");
    return true;
}

// PNG wants rows from the top, where GL reads them from the bottom.
bool WritePicture(const char *path, int width, int height)
{
    // RGB only: alpha holds whatever blending left there, not coverage.
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * height), flipped(pixels.size());
    glFinish();
    // GL pads rows to 4 bytes by default: a picture 3 pixels wide has 9-byte rows but would be
    // stored with a 12-byte step, running past the end of pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    // With 240 rows, output row 0 takes GL row 239 and output row 239 takes GL row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[rowBytes * y], &pixels[rowBytes * (height - 1 - y)], rowBytes);
    return stbi_write_png(path, width, height, 3, flipped.data(), int(rowBytes)) != 0;
}
