// test_compat.h -- the few POSIX calls the tests make, for their Windows
// build (forced include).  What cannot be had on Windows fails cleanly, and
// the tests that rely on it are left out of the Windows run by name
// (tests/wine/unit.sh).
#pragma once
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <unistd.h>

// A fresh folder from a pattern ending in XXXXXX.
inline char* mkdtemp(char* pattern)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        char* p = pattern + std::strlen(pattern) - 6;
        static unsigned serial = 0;
        unsigned v = unsigned(_getpid()) * 7919u + serial++ * 104729u + unsigned(attempt);
        for (int i = 0; i < 6; i++, v /= 36)
            p[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[v % 36];
        if (_mkdir(pattern) == 0)
            return pattern;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}
// Windows has no users in the POSIX sense; no test runs as root there.
inline int geteuid() { return 1000; }
inline int symlink(const char*, const char*) { errno = ENOSYS; return -1; }
// No fork() and no POSIX users: the tests that need them fail at once and
// are left out by name.
inline int fork() { errno = ENOSYS; return -1; }
inline int setuid(int) { return -1; }
inline int setgid(int) { return -1; }
// setenv comes with platform/win32.h below.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }

// The real API first, then our test encoders' own names for the BMP
// compression kinds, which <windows.h> has as macros.
#include "platform/win32.h"
#undef BI_RGB
#undef BI_RLE8
#undef BI_RLE4
#undef BI_BITFIELDS
