// The one gateway to OpenGL: every engine source includes this, never <GL/gl.h> directly.
// On Windows gl.h needs the calling-convention macros; defining them here keeps <windows.h>
// out of the engine.
#pragma once

#if defined(_WIN32)
// Stays defined afterwards, as Linux's gl.h leaves it, so code that defines GL entry points
// (the tests' call recorder) writes them the same way on both systems.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
// The GL functions are declared without dllimport, so the engine's calls bind to the plain
// symbols: in Engine.dll opengl32's import library supplies them, in the unit tests the call
// recorder does, and the same object files serve both.
#ifndef WINGDIAPI
#define WINGDIAPI
#define ENGINE_DEFINED_WINGDIAPI
#endif
#endif

#include <GL/gl.h>

#if defined(ENGINE_DEFINED_WINGDIAPI)
#undef WINGDIAPI
#undef ENGINE_DEFINED_WINGDIAPI
#endif
