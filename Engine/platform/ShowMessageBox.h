// How the library shows a message box: through the handler a host installed with
// SetMessageBoxHandler, or the platform's default. Internal to the library, never installed.
#pragma once

// Shows one box through the installed handler.
void ShowMessageBox(const char *text, const char *caption);

// How many boxes the calling thread has shown, and the text of the last of them ("" before the
// first): what a loader reported, for a caller that sums a failure up in a box of its own. It
// counts the boxes before the call and reads the text only if one was shown since, as the text
// lives only as long as the string given to ShowMessageBox does.
unsigned MessageBoxesShown();
const char *LastMessageBoxText();
