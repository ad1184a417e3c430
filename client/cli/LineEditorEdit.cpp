// The line editor over libedit's callback interface. The main thread waits on standard input
// and on a pipe at once: a key goes to libedit, a byte on the pipe means another thread has
// text to show, which is written after the typed line has been wiped and before it is drawn
// again. Every libedit call is made on the main thread.
#include "client/cli/LineEditor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <editline/readline.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace lobby::cli
{
namespace
{

// Carriage return, then erase to the end of the line.
constexpr char WipeLine[] = "\r\x1b[K";

// Reads a person's lines while other threads print. Show and SetPrompt only leave text or a prompt
// under mutex_ and wake the pipe; ReadLine, looping in poll, picks them up through ShowWaiting and
// gets the finished line from TakeLine, which libedit calls back. reading_ decides which way text
// takes: queued while a line is being typed, written straight out otherwise. RestoreTerminal takes
// no lock, as the settings it uses never change after construction.
void WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size())
    {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
        {
            continue;
        }
        if (wrote <= 0)
        {
            return;
        }
        done += static_cast<std::size_t>(wrote);
    }
}

class EditLineEditor : public LineEditor
{
public:
    EditLineEditor(int wakeRead, int wakeWrite, const termios &original)
        : wakeRead_(wakeRead), wakeWrite_(wakeWrite), original_(original)
    {
    }

    ~EditLineEditor() override
    {
        close(wakeRead_);
        close(wakeWrite_);
    }

    bool ReadLine(std::string &line) override
    {
        std::string prompt;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            // From here on Show queues its text instead of writing into the line about to be
            // drawn.
            reading_ = true;
            prompt = prompt_;
            shownPrompt_ = prompt_;
        }
        // libedit's callback carries no user pointer, so TakeLine finds the editor through this
        // static; one editor can read at a time.
        current_ = this;
        done_ = false;
        ended_ = false;
        rl_callback_handler_install(prompt.c_str(), &EditLineEditor::TakeLine);
        while (!done_)
        {
            pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
            if (poll(waits, 2, -1) < 0)
            {
                if (errno == EINTR)
                {
                    // A signal, such as a change of window size, is no reason to drop the line.
                    continue;
                }
                ended_ = true;
                break;
            }
            if (waits[1].revents != 0)
            {
                ShowWaiting();
            }
            if (waits[0].revents != 0)
            {
                rl_callback_read_char();
            }
        }
        rl_callback_handler_remove();
        current_ = nullptr;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            reading_ = false;
            // Text that came after the last ShowWaiting. It is written under the same lock that
            // clears reading_, so no later Show can get ahead of it.
            WriteAll(STDOUT_FILENO, waiting_);
            waiting_.clear();
        }
        if (ended_)
        {
            return false;
        }
        line = line_;
        return true;
    }

    void Show(const std::string &text) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (!reading_)
        {
            WriteAll(STDOUT_FILENO, text);
            return;
        }
        waiting_ += text;
        Wake();
    }

    void SetPrompt(const std::string &prompt) override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (prompt == prompt_)
        {
            return;
        }
        prompt_ = prompt;
        if (reading_)
        {
            Wake();
        }
    }

    void RestoreTerminal() override { tcsetattr(STDIN_FILENO, TCSANOW, &original_); }

private:
    static void TakeLine(char *typed)
    {
        EditLineEditor &self = *current_;
        self.done_ = true;
        // libedit passes null at the end of input; any other pointer is the handler's to free.
        if (typed == nullptr)
        {
            self.ended_ = true;
            WriteAll(STDOUT_FILENO, "\n");
            return;
        }
        self.line_ = typed;
        if (*typed != '\0')
        {
            add_history(typed);
        }
        std::free(typed);
    }

    // What the byte holds does not matter, only that poll sees the pipe as readable.
    void Wake() { (void)!write(wakeWrite_, "", 1); }

    void ShowWaiting()
    {
        char drained[64];
        // Drained before the text is taken: text queued later then leaves a byte of its own for
        // the next poll. The other way round, that byte could be eaten and its text left waiting.
        // Exactly 64 bytes take a second read, which fails on the empty non-blocking pipe and ends
        // the loop.
        while (read(wakeRead_, drained, sizeof drained) == static_cast<ssize_t>(sizeof drained))
        {
        }
        std::string text;
        std::string prompt;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            text.swap(waiting_);
            prompt = prompt_;
        }
        if (prompt != shownPrompt_)
        {
            shownPrompt_ = prompt;
            rl_set_prompt(prompt.c_str());
        }
        WriteAll(STDOUT_FILENO, WipeLine + text);
        rl_forced_update_display();
    }

    static EditLineEditor *current_;

    const int wakeRead_;
    const int wakeWrite_;
    const termios original_;
    // Main thread only.
    bool done_ = false;
    bool ended_ = false;
    std::string line_;
    std::string shownPrompt_;

    std::mutex mutex_; // guards what follows
    bool reading_ = false;
    std::string waiting_;
    std::string prompt_;
};

EditLineEditor *EditLineEditor::current_ = nullptr;

} // namespace

std::unique_ptr<LineEditor> LineEditor::Open()
{
    termios original{};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &original) != 0)
    {
        return nullptr;
    }
    int wake[2];
    if (pipe(wake) != 0)
    {
        return nullptr;
    }
    // The drain reads until the pipe is empty.
    fcntl(wake[0], F_SETFL, O_NONBLOCK);
    // The editor owns both pipe ends from here on and closes them in its destructor.
    return std::make_unique<EditLineEditor>(wake[0], wake[1], original);
}

bool OutputTakesColour()
{
    // An unset TERM counts as taking colour; on a terminal only "dumb" rules it out.
    const char *term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) && (term == nullptr || std::strcmp(term, "dumb") != 0);
}

} // namespace lobby::cli
