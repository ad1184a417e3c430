// ENGINE_API marks what the library exports; everything else stays hidden.
#pragma once

#if defined(_WIN32)
#if defined(ENGINE_BUILD)
#define ENGINE_API __declspec(dllexport)
#else
#define ENGINE_API __declspec(dllimport)
#endif
// MinGW's g++ marks for export every type-information object that a translation unit emits
// after its first exported polymorphic class, unless the runtime's own type-information
// classes were declared before it: without this line Engine.dll would also export the type
// information of standard-library templates the engine instantiates (std::shared_ptr's).
#include <typeinfo>
#else
#define ENGINE_API __attribute__((visibility("default")))
#endif
