// The blocking message box through which the engine reports to the user (the TGA loader's
// refusals). Hosts and tests may install their own handler.
#pragma once

#include <Engine/Export.h>

typedef void (*MessageBoxHandler)(const char *text, const char *caption);

// Installs handler and returns the previous one; a null handler restores the default
// (Windows: MessageBoxA with no owner and an OK button; elsewhere one line
// "caption: text" on standard error). Not thread-safe, like the rest of the engine.
ENGINE_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
