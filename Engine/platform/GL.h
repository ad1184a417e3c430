// The one gateway to OpenGL: every engine source includes this, never <GL/gl.h> directly.
// On Windows gl.h needs the calling-convention macros; defining them here keeps <windows.h>
// out of the engine.
#pragma once

#if defined(_WIN32)
#ifndef APIENTRY
#define APIENTRY __stdcall
#define ENGINE_DEFINED_APIENTRY
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#define ENGINE_DEFINED_WINGDIAPI
#endif
#endif

#include <GL/gl.h>

#if defined(ENGINE_DEFINED_APIENTRY)
#undef APIENTRY
#undef ENGINE_DEFINED_APIENTRY
#endif
#if defined(ENGINE_DEFINED_WINGDIAPI)
#undef WINGDIAPI
#undef ENGINE_DEFINED_WINGDIAPI
#endif
