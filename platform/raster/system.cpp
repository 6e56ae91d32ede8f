// system.cpp -- the command line, text conversion, pauses and the other
// small services of the layer.
#include "platform/testing.h"
#include "platform/utf8.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

//
// Pauses and time
//

static SleepHook sleepHook = nullptr;

void SetSleepHook(SleepHook hook) { sleepHook = hook; }

void Sleep(DWORD dwMilliseconds)
{
    if (sleepHook) {
        sleepHook(dwMilliseconds);
        return;
    }
#ifdef __EMSCRIPTEN__
    // In a web page the program waits without holding the page: it sleeps
    // through Asyncify, and the page runs meanwhile.
    emscripten_sleep(dwMilliseconds);
#else
    std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
#endif
}

HMODULE GetModuleHandleA(LPCSTR lpModuleName)
{
    // The program is the only module there is.
    static char module;
    return lpModuleName ? nullptr : reinterpret_cast<HMODULE>(&module);
}

void InitCommonControls() {}

//
// Window metrics
//
// The frame the window manager draws around a window is not known before it
// is shown, so a window's outer size is taken to include the usual Windows
// frame: 8-pixel borders, a 23-pixel caption and a 20-pixel menu bar.  An
// 800 x 600 window with a menu thus has a client area of 784 x 541
// everywhere, and a program without a window can tell it too.
constexpr int FRAME_BORDER = 8;
constexpr int FRAME_CAPTION = 23;
constexpr int FRAME_MENU = 20;

BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    (void)dwExStyle;
    if (!lpRect)
        return FALSE;
    const bool framed = (dwStyle & WS_CAPTION) == WS_CAPTION;
    lpRect->left -= framed ? FRAME_BORDER : 0;
    lpRect->right += framed ? FRAME_BORDER : 0;
    lpRect->top -= (framed ? FRAME_CAPTION + FRAME_BORDER : 0) + (bMenu ? FRAME_MENU : 0);
    lpRect->bottom += framed ? FRAME_BORDER : 0;
    return TRUE;
}

//
// Text conversion
//

// UTF-8 bytes of one code point; what is not a character becomes U+FFFD.
static int Utf8Encode(uint32_t c, char out[4])
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) { out[0] = char(c); return 1; }
    if (c < 0x800) { out[0] = char(0xC0 | (c >> 6)); out[1] = char(0x80 | (c & 0x3F)); return 2; }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12)); out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F)); return 3;
    }
    out[0] = char(0xF0 | (c >> 18)); out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F)); out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                        BOOL* lpUsedDefaultChar)
{
    (void)dwFlags;
    if (!lpWideCharStr)
        return 0;
    size_t count = cchWideChar < 0 ? std::wcslen(lpWideCharStr) + 1 : size_t(cchWideChar);
    std::string out;
    bool usedDefault = false;
    for (size_t i = 0; i < count; i++) {
        uint32_t c = uint32_t(lpWideCharStr[i]);
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out.push_back(char(c - 0xDC00));   // a byte carried through the command line
        } else if (CodePage == CP_UTF8) {
            char bytes[4];
            out.append(bytes, size_t(Utf8Encode(c, bytes)));
        } else if (c <= 0xFF) {
            out.push_back(char(c));
        } else {
            out.push_back(lpDefaultChar ? *lpDefaultChar : '?');
            usedDefault = true;
        }
    }
    if (lpUsedDefaultChar)
        *lpUsedDefaultChar = usedDefault ? TRUE : FALSE;
    if (cbMultiByte == 0)
        return int(out.size());
    if (!lpMultiByteStr || size_t(cbMultiByte) < out.size())
        return 0;
    std::memcpy(lpMultiByteStr, out.data(), out.size());
    return int(out.size());
}

//
// The command line
//

static std::wstring commandLine;

// Arguments are bytes; the command line is UTF-16-shaped text.  Every byte
// that is not part of a well-formed UTF-8 character (a Latin-1 name from an
// old archive, an over-long NUL) is carried as the lone surrogate
// U+DC80 + (byte - 0x80), which no text holds, and WideCharToMultiByte turns
// it back into that byte: the program gets the argument exactly as given.
static std::wstring Widen(const char* utf8)
{
    std::wstring out;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* end = s + std::strlen(utf8);
    while (s < end) {
        const int length = Utf8Length(s, size_t(end - s));
        if (length == 0) {
            out.push_back(wchar_t(0xDC00 + *s++));
            continue;
        }
        static const unsigned lead[] = { 0, 0x7F, 0x1F, 0x0F, 0x07 };
        uint32_t c = *s++ & lead[length];
        for (int i = 1; i < length; i++)
            c = (c << 6) | (*s++ & 0x3F);
        out.push_back(wchar_t(c));
    }
    return out;
}

// Quotes one argument so that CommandLineToArgvW gives it back unchanged.
static std::wstring Quote(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            backslashes++;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

void SetProcessCommandLine(int argc, char** argv)
{
    commandLine.clear();
    for (int i = 0; i < argc; i++) {
        if (i)
            commandLine.push_back(L' ');
        std::wstring arg = Widen(argv[i]);
        // The program's own path is taken whole between quotes.
        commandLine += i == 0 ? L"\"" + arg + L"\"" : Quote(arg);
    }
}

LPWSTR GetCommandLineW()
{
    return &commandLine[0];
}

// Splits a command line with the rules of the Windows shell: blanks
// separate, quotes group, 2n backslashes before a quote give n and a
// quoting quote, 2n+1 give n and a literal quote.  The first argument, the
// program's path, is taken between quotes or up to the first blank.
LPWSTR* CommandLineToArgvW(LPCWSTR lpCmdLine, int* pNumArgs)
{
    if (!pNumArgs)
        return nullptr;
    std::vector<std::wstring> args;
    const wchar_t* p = lpCmdLine ? lpCmdLine : L"";

    std::wstring first;
    if (*p == L'"') {
        for (p++; *p && *p != L'"'; p++)
            first.push_back(*p);
        if (*p == L'"')
            p++;
    } else {
        for (; *p && *p != L' ' && *p != L'\t'; p++)
            first.push_back(*p);
    }
    args.push_back(first);

    while (true) {
        while (*p == L' ' || *p == L'\t')
            p++;
        if (!*p)
            break;
        std::wstring arg;
        bool quoted = false;
        while (*p && (quoted || (*p != L' ' && *p != L'\t'))) {
            if (*p == L'\\') {
                size_t n = 0;
                while (*p == L'\\') { n++; p++; }
                if (*p == L'"') {
                    arg.append(n / 2, L'\\');
                    if (n % 2) { arg.push_back(L'"'); p++; }
                } else {
                    arg.append(n, L'\\');
                }
            } else if (*p == L'"') {
                if (quoted && p[1] == L'"') { arg.push_back(L'"'); p += 2; continue; }
                quoted = !quoted;
                p++;
            } else {
                arg.push_back(*p++);
            }
        }
        args.push_back(arg);
    }

    // One block: the pointer array, then the strings; LocalFree releases it.
    size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
    for (const auto& a : args)
        bytes += (a.size() + 1) * sizeof(wchar_t);
    auto** block = static_cast<LPWSTR*>(std::malloc(bytes));
    if (!block)
        return nullptr;
    auto* text = reinterpret_cast<wchar_t*>(block + args.size() + 1);
    for (size_t i = 0; i < args.size(); i++) {
        block[i] = text;
        std::wmemcpy(text, args[i].c_str(), args[i].size() + 1);
        text += args[i].size() + 1;
    }
    block[args.size()] = nullptr;
    *pNumArgs = int(args.size());
    return block;
}

HLOCAL LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
