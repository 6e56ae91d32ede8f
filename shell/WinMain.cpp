// WinMain.cpp -- start-up, frame loop and window procedure.
#include "shell/WinMain.h"

#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "files/FindFile.h"
#include "model/Main.h"
#include "resources/resource.h"
#include "shell/Commands.h"
#include "programs/common/Console.h"
#include "programs/common/Reports.h"
#include "programs/common/Usage.h"
#include "resources/Resources.h"

#include <cstdio>
#include <cstdlib>

//
// Start-up
//

std::vector<std::string> CommandArgs()
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return args;

    // Arguments are converted to UTF-8 whole, so every path that exists
    // can be opened, whatever its characters or length.
    for (int i = 0; i < count; i++) {
        int bytes = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string narrow(bytes > 0 ? bytes : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, &narrow[0], int(narrow.size()), nullptr, nullptr);
        narrow.resize(narrow.find('\0'));
        args.push_back(i == 0 ? narrow : ConsoleOption(narrow));
    }
    LocalFree(argv);
    return args;
}

HCURSOR MoveCursor()
{
    // Read from its file once and reused; without it the pointer keeps
    // the arrow.
    static HCURSOR hmove = [] {
        const std::string name = ProgramFile("res/hmove.cur");
        std::string why;
        HCURSOR cursor = static_cast<HCURSOR>(LoadImageFromFileA(name.c_str(), IMAGE_CURSOR, 0, 0, &why));
        if (!cursor)
            ShowProblem(ImageProblem(name.c_str(), why));
        return cursor;
    }();
    return hmove;
}

HWND CreateMainWindow(HINSTANCE hInstance, bool visible)
{
    InitCommonControls();

    WNDCLASSEXA wcx = {};
    wcx.cbSize = sizeof(wcx);   // 48 in a 32-bit program, 80 in a 64-bit one
    wcx.style = CS_HREDRAW | CS_VREDRAW;
    wcx.lpfnWndProc = TheWindowProc;
    wcx.cbClsExtra = 0;
    wcx.cbWndExtra = 0;
    wcx.hInstance = hInstance;
    wcx.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wcx.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wcx.lpszMenuName = nullptr;
    wcx.lpszClassName = "Map Editor";
    // The small icon is the class's from the start: Windows draws a title
    // bar with the icon the class had when the window was made, and changes
    // it only when the bar is next drawn.  The class cursor comes later
    // (LoadClassCursor): the first frame does not need it.  A window that
    // is never shown (the renderer's) needs neither.
    wcx.hCursor = nullptr;
    wcx.hIconSm = visible ? LoadProgramIcon() : nullptr;

    // The menu exists before the window: WM_CREATE checks one of its items.
    SetProgramResources(ProgramResources, ProgramResourceCount);
    menu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAINMENU));

    if (!RegisterClassExA(&wcx))
        return nullptr;

    return CreateWindowExA(0, "Map Editor", "Map/Level Editor",
                           WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                           CW_USEDEFAULT, CW_USEDEFAULT, WindowX, WindowY,
                           nullptr, menu, nullptr, nullptr);
}

HICON LoadProgramIcon()
{
    // Without it the window keeps the system's icon; say which file is
    // missing, as for every image.
    const std::string iconName = ProgramFile("res/RadIraz.ico");
    std::string why;
    HICON icon = static_cast<HICON>(LoadImageFromFileA(iconName.c_str(), IMAGE_ICON, 0, 0, &why));
    if (!icon)
        ShowProblem(ImageProblem(iconName.c_str(), why));
    return icon;
}

void LoadClassCursor(HWND hWnd)
{
    // Without it the window keeps the system's arrow.
    const std::string arrow = ProgramFile("res/harrow.cur");
    std::string why;
    HCURSOR cursor = static_cast<HCURSOR>(LoadImageFromFileA(arrow.c_str(), IMAGE_CURSOR, 0, 0, &why));
    if (!cursor)
        ShowProblem(ImageProblem(arrow.c_str(), why));
    else
        DestroyCursor(reinterpret_cast<HCURSOR>(SetClassLongPtrA(hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor))));
}

#ifdef _WIN32
// The answer to --help or --version of the Windows editor, a program
// without a console of its own: written to the console it was started from,
// or to where its output was sent; with neither, shown in a message box.
static void ShowOptionAnswer(const std::string& text)
{
    HANDLE out = INVALID_HANDLE_VALUE;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        out = GetStdHandle(STD_OUTPUT_HANDLE);
        if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) == FILE_TYPE_UNKNOWN)
            out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    } else {
        out = GetStdHandle(STD_OUTPUT_HANDLE);
        if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_UNKNOWN)
            out = INVALID_HANDLE_VALUE;
    }
    DWORD wrote = 0;
    if (out == nullptr || out == INVALID_HANDLE_VALUE ||
        !WriteFile(out, text.data(), DWORD(text.size()), &wrote, nullptr) || wrote != text.size())
        MessageBoxA(nullptr, text.c_str(), "Map/Level Editor", MB_OK | MB_ICONINFORMATION);
}
#else
// On Linux the editor is started from a terminal or a file manager, which
// takes its output either way.
static void ShowOptionAnswer(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
}
#endif

void DrawLoopFrame(HWND hWnd, long framesBefore)
{
    // The drain after the first frame has presented it: what start-up
    // left for later, then what it could not read.
    if (framesBefore > 0 && HoldReports) {
        LoadClassCursor(hWnd);
        HoldReports = false;
        ShowHeldReports(hWnd);
    }
    // A held piece shows the move cursor, set again every frame.
    if (ObjSelToPlace)
        SetCursor(MoveCursor());
    Game_Main(hWnd);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nShowCmd;

    // --help and --version are answered before any window opens, so they
    // need no display.
    std::vector<std::string> Args = CommandArgs();
    if (Args.size() >= 2 && !EditorOptionText(Args[1]).empty()) {
        ShowOptionAnswer(EditorOptionText(Args[1]));
        return 0;
    }

    // What fails at start-up (an image of the program's or of the level, a
    // level that cannot be read) goes to stderr at once, and is shown to the
    // user once the window shows its first frame, not over an unpainted one.
    HoldReports = true;
    HWND hWnd = CreateMainWindow(hInstance, true);
    if (!hWnd) {
        HoldReports = false;
        return 0;
    }

    // The caller's show mode is ignored: the editor always opens normally.
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);

    ShowReadResult(Game_Init(hWnd));

    // The level named first on the command line is read once.  It is the
    // user's choice (a file manager passes the file opened with the editor),
    // so a failure is shown as well as written to stderr, and the editor
    // starts all the same.
    if (Args.size() >= 2 && ShowReadResult(LoadLvlFile(Args[1].c_str())).Ok())
        RememberLevelFile(Args[1].c_str());

    // A copy of a changed level kept since the last start is told of once,
    // in the box shown after the first frame.
    const std::string notice = TakeRecoveryNotice();
    if (!notice.empty())
        ShowReport(notice, true);

    // For start-up measurements and tests: LEVELEDIT_QUIT_AFTER_FRAMES=N
    // closes the window once the N-th frame has been presented, and the
    // program ends as it does when the user quits.
    const char* quitAfter = std::getenv("LEVELEDIT_QUIT_AFTER_FRAMES");
    const long framesToQuit = quitAfter ? std::strtol(quitAfter, nullptr, 10) : 0;
    long frames = 0;

    MSG msg = {};
    while (msg.message != WM_QUIT) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                break;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (msg.message == WM_QUIT)
            break;
        if (framesToQuit > 0 && frames == framesToQuit) {
            DestroyWindow(hWnd);
            continue;
        }
        DrawLoopFrame(hWnd, frames);
        ++frames;
    }
    return int(msg.wParam);
}

//
// The window procedure
//

LRESULT CALLBACK TheWindowProc(HWND hWndMain, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE:
        CheckMenuItem(menu, ID_TILESETS_NORMAL, MF_CHECKED);
        ObjSetSel = ID_TILESETS_NORMAL;
        return 0;

    case WM_SIZE:
        WindowX = LOWORD(lParam);
        WindowY = HIWORD(lParam);
        return 0;

    case WM_CLOSE:
        QuitEditor(hWndMain);
        return 0;

    case WM_DESTROY:
        // Q, Exit and the close box have kept a changed level already;
        // any other end of the window keeps it here.
        KeepChangedLevel(nullptr);
        for (BitMapObject* surface : Surfaces)
            surface->Destroy();
        PostQuitMessage(0);
        return 0;

    case WM_PAINT:
        PresentFrame(hWndMain);
        return 0;

    case WM_KEYDOWN:
        return OnKeyDown(hWndMain, wParam);

    case WM_COMMAND:
        return OnCommand(hWndMain, wParam);

    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
        return OnMouse(hWndMain, uMsg, lParam);
    }
    return DefWindowProcA(hWndMain, uMsg, wParam, lParam);
}
