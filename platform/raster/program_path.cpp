// program_path.cpp -- where the running executable lies.
#include "platform/win32.h"

#include <cstring>
#include <unistd.h>

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    // Only the program's own module exists; its file is the executable.
    if (hModule && hModule != GetModuleHandleA(nullptr))
        return 0;
    if (!lpFilename || nSize == 0)
        return 0;
    const ssize_t length = readlink("/proc/self/exe", lpFilename, nSize);
    if (length <= 0 || DWORD(length) >= nSize) {
        lpFilename[0] = '\0';
        return 0;
    }
    lpFilename[length] = '\0';
    return DWORD(length);
}
