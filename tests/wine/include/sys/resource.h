// sys/resource.h for the Windows build of the tests: Windows has no
// resource limits, so every call fails; the tests that need one are left
// out of the Windows run (tests/wine/unit.sh).
#pragma once
#include <cerrno>
typedef unsigned long long rlim_t;
struct rlimit { rlim_t rlim_cur; rlim_t rlim_max; };
enum { RLIMIT_FSIZE = 1, RLIMIT_AS = 9 };
#define RLIM_INFINITY (~rlim_t(0))
inline int getrlimit(int, struct rlimit*) { errno = ENOSYS; return -1; }
inline int setrlimit(int, const struct rlimit*) { errno = ENOSYS; return -1; }
#include <csignal>
#ifndef SIGXFSZ
#define SIGXFSZ 25
#endif
