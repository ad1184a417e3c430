// How the library shows a message box: through the handler a host installed with
// SetMessageBoxHandler, or the platform's default. Internal to the library, never installed.
#pragma once

// Shows one box through the installed handler.
void ShowMessageBox(const char *text, const char *caption);
