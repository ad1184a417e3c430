// How the library shows a message box: through the handler a host installed with
// SetMessageBoxHandler, or the platform's default. Internal to the library, never installed.
#pragma once

// Shows one box through the installed handler.
void ShowMessageBox(const char *text, const char *caption);

// The text of the last box shown on the calling thread, "" before the first: what a loader
// reported, for a caller that sums the failure up in a box of its own. Valid as long as the
// text passed to ShowMessageBox is.
const char *LastMessageBoxText();
