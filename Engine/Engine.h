// The one header a host includes. Each family header below can also be included alone.
#pragma once

#include <Engine/Export.h>
#include <Engine/platform/MessageBox.h>

// Library families (each line is added as its family lands).

// Returns 42; lets a host check that it linked the library.
ENGINE_API int fnEngine();
// Starts at 0; the library itself never reads or writes it.
extern ENGINE_API int nEngine;
