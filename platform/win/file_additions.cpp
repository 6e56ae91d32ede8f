// platform/win/file_additions.cpp -- our one addition to Windows' file functions.
#include "platform/win32.h"

#include <shlobj.h>

#include <cstring>
#include <string>

// A write to a name on Windows reaches that name: links are the file
// system's business there.
DWORD GetWriteTargetA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer)
{
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD length = DWORD(std::strlen(lpFileName));
    // The two results tell the caller apart: "a.lvl" has 5 characters, so a buffer of 5 is left
    // untouched and gives 6, the size needed with the terminator, while a buffer of 6 is filled
    // and gives 5.
    if (!lpBuffer || nBufferLength <= length)
        return length + 1;
    std::memcpy(lpBuffer, lpFileName, length + 1);
    return length;
}

// The path in UTF-8, or an empty string when Windows names no such folder.
std::string DocumentsFolder()
{
    wchar_t path[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return "";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the terminator, since the length passed was -1. A failed conversion gives
    // 0, and the one zero byte kept here then becomes an empty string at the resize below.
    std::string folder(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, &folder[0], int(folder.size()), nullptr, nullptr);
    folder.resize(folder.find('\0'));
    return folder;
}

// The key the installer also writes (its install folder), which the
// uninstaller removes.
static const wchar_t SettingsKey[] = L"Software\\LevelEdit";

// UTF-8 to UTF-16, for the registry's wide calls; measured first, then converted and cut at the
// terminator.
static std::wstring Wide(const std::string& narrow)
{
    const int count = MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, nullptr, 0);
    std::wstring wide(count > 0 ? count : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, &wide[0], int(wide.size()));
    wide.resize(wide.find(L'\0'));
    return wide;
}

std::string KeptSetting(const char* key)
{
    wchar_t value[MAX_PATH * 4];
    // In bytes, not characters, as the registry counts.
    DWORD size = sizeof value;
    // A missing value, one that is not a string and one too long for the buffer all come back as
    // an empty string.
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, Wide(key).c_str(), RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return "";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
    std::string folder(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, value, -1, &folder[0], int(folder.size()), nullptr, nullptr);
    folder.resize(folder.find('\0'));
    return folder;
}

void KeepSetting(const char* key, const std::string& value)
{
    HKEY settings;
    // Opens the key, or creates it on first use; on failure nothing is stored and the caller is
    // not told.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &settings, nullptr) !=
        ERROR_SUCCESS)
        return;
    const std::wstring wide = Wide(value);
    // The size is in bytes with the terminator: "abc" is stored as (3 + 1) * 2 = 8.
    RegSetValueExW(settings, Wide(key).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   DWORD((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(settings);
}
