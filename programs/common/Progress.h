// Progress.h -- "12 of 1000 levels" on a terminal, for a batch of the
// command-line programs that takes a while.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

// The line ends in a carriage return, so that whatever is printed next
// writes over it.  It shows only on a terminal, with more than 20 files or
// after 2 seconds of work.
class Progress {
public:
    // `program` starts the line, `things` names what is counted ("levels").
    Progress(const char* program, const char* things, size_t total)
        : program(program), things(things), total(total), start(Clock::now()), terminal(IsTerminal())
    {
    }
    // Called after each file.
    void Done(size_t done)
    {
        if (!terminal || done == total)
            return;
        const Clock::time_point now = Clock::now();
        const bool worthShowing = total > 20 || now - start > std::chrono::seconds(2);
        if (!worthShowing || now - shown < std::chrono::milliseconds(100))
            return;
        shown = now;
        width = std::fprintf(stderr, "%s: %zu of %zu %s\r", program, done, total, things);
    }
    // Clears the line before anything else is written.
    void Clear()
    {
        if (width > 0)
            std::fprintf(stderr, "%*s\r", width, "");
        width = 0;
    }

private:
    using Clock = std::chrono::steady_clock;

    static bool IsTerminal()
    {
#ifdef _WIN32
        return _isatty(_fileno(stderr)) != 0;
#else
        return isatty(fileno(stderr)) != 0;
#endif
    }

    const char* program;
    const char* things;
    size_t total;
    Clock::time_point start, shown;
    bool terminal;
    int width = 0;
};
