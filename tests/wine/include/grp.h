// grp.h for the Windows build of the tests: no POSIX groups there.
#pragma once
#include <cstddef>
inline int setgroups(std::size_t, const void*) { return -1; }
