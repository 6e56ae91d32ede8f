// sys/wait.h for the Windows build of the tests: there is no fork() (see
// tests/wine/test_compat.h), so there is never a child to wait for.
#pragma once
#include <cerrno>
inline int waitpid(int, int*, int) { errno = ECHILD; return -1; }
#define WIFEXITED(status) (((status) & 0x7F) == 0)
#define WEXITSTATUS(status) (((status) >> 8) & 0xFF)
#define WIFSIGNALED(status) (((status) & 0x7F) != 0)
#define WTERMSIG(status) ((status) & 0x7F)
