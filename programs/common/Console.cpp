// Console.cpp -- the command line and the console (Console.h).
#include "programs/common/Console.h"

#ifdef _WIN32
#include "platform/win32.h"

#include <algorithm>
#include <cstdlib>
#include <vector>
#endif

std::string ConsoleOption(const std::string& argument)
{
#ifdef _WIN32
    if (argument == "/?")
        return "--help";
#endif
    return argument;
}

#ifdef _WIN32
static std::string Utf8(const wchar_t* wide)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(bytes > 0 ? bytes : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, &narrow[0], int(narrow.size()), nullptr, nullptr);
    narrow.resize(narrow.find('\0'));
    return narrow;
}

static std::wstring Wide(const std::string& narrow)
{
    const int count = MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, nullptr, 0);
    std::wstring wide(count > 0 ? count : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, narrow.c_str(), -1, &wide[0], int(wide.size()));
    wide.resize(wide.find(L'\0'));
    return wide;
}

// The files `pattern` names ("levels\*.lvl"), each as the pattern writes its
// folder, sorted; folders are left out.  Windows matches the last part only.
static std::vector<std::string> Matches(const std::string& pattern)
{
    std::vector<std::string> found;
    const std::string::size_type end = pattern.find_last_of("\\/:");
    const std::string folder = end == std::string::npos ? "" : pattern.substr(0, end + 1);
    if (folder.find_first_of("*?") != std::string::npos)
        return found;
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return found;
    std::vector<std::wstring> names;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    // In the order dir and Explorer show them, whatever the case.
    std::sort(names.begin(), names.end(),
              [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; });
    for (const std::wstring& name : names)
        found.push_back(folder + Utf8(name.c_str()));
    return found;
}

static bool IsPattern(const std::string& argument)
{
    return !argument.empty() && argument[0] != '-' && argument.find_first_of("*?") != std::string::npos;
}

// The console's output code page before the program set it to UTF-8;
// given back when the program ends, as cmd keeps what a program leaves.
static UINT OutputPageBefore;
static void GiveBackOutputPage()
{
    SetConsoleOutputCP(OutputPageBefore);
}

// UTF-8 on a console the program writes to.  Bytes written to a file or a
// pipe are UTF-8 already: the program holds its text so.
static void SpeakUtf8()
{
    DWORD mode;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ||
                         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    OutputPageBefore = GetConsoleOutputCP();
    if (console && OutputPageBefore != CP_UTF8 && SetConsoleOutputCP(CP_UTF8))
        std::atexit(GiveBackOutputPage);
}
#endif

void StartConsole(int& argc, char**& argv)
{
#ifdef _WIN32
    SpeakUtf8();
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide)
        return;
    // Kept for the whole run: argv points into it.
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; i++) {
        const std::string argument = i == 0 ? Utf8(wide[i]) : ConsoleOption(Utf8(wide[i]));
        const std::vector<std::string> files = i > 0 && IsPattern(argument) ? Matches(argument)
                                                                            : std::vector<std::string>();
        if (files.empty())
            arguments.push_back(argument);
        else
            arguments.insert(arguments.end(), files.begin(), files.end());
    }
    LocalFree(wide);
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    argc = int(arguments.size());
    argv = pointers.data();
#else
    (void)argc;
    (void)argv;
#endif
}
