// The offscreen context comes from EGL on Mesa's surfaceless platform, through the same GL
// dispatch library that the engine and the window use; Mesa's other offscreen interface
// brings GL entry points of its own, which would take over the window's calls too.
#include "Headless.h"

#include "Demo.h"

#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

int Failure(const char *what)
{
    std::fprintf(stderr, "engine-demo: %s (EGL error 0x%x)\n", what, unsigned(eglGetError()));
    return 1;
}

// An EGL display, pbuffer and desktop-GL context, current on this thread while it lives.
class OffscreenGL
{
public:
    OffscreenGL() = default;
    ~OffscreenGL()
    {
        if (display == EGL_NO_DISPLAY)
            return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        // The display itself stays initialised until the process ends: terminating it unloads
        // Mesa's driver while the driver still holds allocations of its own, which leak
        // checkers then report without being able to name where they came from.
    }
    OffscreenGL(const OffscreenGL &) = delete;
    OffscreenGL &operator=(const OffscreenGL &) = delete;

    // 0 when the context is current, otherwise the exit status after saying what failed.
    int Create(int width, int height)
    {
        const auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getPlatformDisplay)
            return Failure("EGL cannot open a display without a window system");
        display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        {
            display = EGL_NO_DISPLAY;
            return Failure("cannot open Mesa's surfaceless EGL display");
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
        if (!eglChooseConfig(display, configAttributes, &config, 1, &configs) || configs < 1)
            return Failure("no EGL configuration for an RGBA picture with depth");
        const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
        if (surface == EGL_NO_SURFACE)
            return Failure("cannot make an offscreen buffer of that size");
        if (!eglBindAPI(EGL_OPENGL_API))
            return Failure("EGL offers no desktop OpenGL");
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
        if (context == EGL_NO_CONTEXT)
            return Failure("cannot create an OpenGL context");
        if (!eglMakeCurrent(display, surface, surface, context))
            return Failure("cannot make the OpenGL context current");
        return 0;
    }

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

// The picture as PNG wants it: rows from the top, where GL reads them from the bottom.
bool WritePicture(const char *path, int width, int height)
{
    // RGB only: alpha holds whatever blending left there, not coverage.
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<unsigned char> pixels(rowBytes * height), flipped(pixels.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    for (int y = 0; y < height; ++y)
        std::memcpy(&flipped[rowBytes * y], &pixels[rowBytes * (height - 1 - y)], rowBytes);
    return stbi_write_png(path, width, height, 3, flipped.data(), int(rowBytes)) != 0;
}

} // namespace

int RunHeadless(const DemoOptions &options)
{
    OffscreenGL gl;
    if (const int status = gl.Create(options.width, options.height))
        return status;
    {
        Demo demo(options.fixedStep, options.particles);
        if (!demo.Load(options.assets))
            return 1;
        for (int frame = 0; frame < options.frames; ++frame)
            demo.Picture(options.fixedStep, options.width, options.height);
        glFinish();
        if (!WritePicture(options.out.c_str(), options.width, options.height))
        {
            std::fprintf(stderr, "engine-demo: cannot write %s\n", options.out.c_str());
            return 1;
        }
    }
    std::printf("engine-demo: wrote frame %d (%dx%d) to %s\n", options.frames, options.width,
                options.height, options.out.c_str());
    return 0;
}
