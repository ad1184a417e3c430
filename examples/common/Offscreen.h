// A GL context without a display: EGL on Mesa's surfaceless platform draws into an offscreen
// buffer, and the picture is written as a PNG. It goes through the same GL dispatch library
// as the engine and a window; Mesa's other offscreen interface brings GL entry points of its
// own, which would take over a window's calls too.
#pragma once

#define EGL_NO_X11
#include <EGL/egl.h>

// An EGL display, pbuffer and desktop-GL context, current on this thread while it lives.
class OffscreenContext
{
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext &) = delete;
    OffscreenContext &operator=(const OffscreenContext &) = delete;

    // True when a width x height context is current; otherwise says on standard error, after
    // `program: `, what failed.
    bool Create(const char *program, int width, int height);

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};

// Writes the current context's width x height picture (RGB, rows from the top) to a PNG file.
bool WritePicture(const char *path, int width, int height);
