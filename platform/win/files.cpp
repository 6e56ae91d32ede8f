// platform/win/files.cpp -- our one addition to Windows' file functions.
#include "platform/win32.h"

#include <cstring>

// A write to a name on Windows reaches that name: links are the file
// system's business there.
DWORD GetWriteTargetA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD length = DWORD(std::strlen(lpFileName));
    if (!lpBuffer || nBufferLength <= length)
        return length + 1;
    std::memcpy(lpBuffer, lpFileName, length + 1);
    return length;
}
