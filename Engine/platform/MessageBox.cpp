/*
 * Passes each message to one replaceable handler shared by all threads, and keeps a count and the
 * last text separately for the calling thread.
 */
#include <Engine/platform/MessageBox.h>
#include <Engine/platform/ShowMessageBox.h>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

static void DefaultMessageBox(const char *text, const char *caption)
{
    MessageBoxA(nullptr, text, caption, MB_OK);
}
#else
#include <cstdio>

static void DefaultMessageBox(const char *text, const char *caption)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
}
#endif

static MessageBoxHandler currentHandler = DefaultMessageBox;

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = currentHandler;
    // Never stores null, so ShowMessageBox can call the handler unchecked.
    currentHandler = handler ? handler : DefaultMessageBox;
    return previous;
}

// Per thread, so that loads on other threads never mix their reports into this one's.
static thread_local unsigned shownCount = 0;
static thread_local const char *lastText = "";

void ShowMessageBox(const char *text, const char *caption)
{
    // Recorded before the handler runs, so a handler that asks for the count or text already sees
    // its own box.
    ++shownCount;
    lastText = text;
    currentHandler(text, caption);
}

unsigned MessageBoxesShown()
{
    return shownCount;
}

const char *LastMessageBoxText()
{
    return lastText;
}
