// WinMain.cpp -- start-up, frame loop and window procedure.
#include "shell/WinMain.h"

#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Main.h"
#include "resources/resource.h"
#include "shell/Commands.h"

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
        args.push_back(narrow);
    }
    LocalFree(argv);
    return args;
}

HCURSOR MoveCursor()
{
    // Read from its file once and reused; without it the pointer keeps
    // the arrow.
    static HCURSOR hmove = [] {
        HCURSOR cursor = LoadCursorFromFileA("res/hmove.cur");
        if (!cursor)
            ReportImageFailure("res/hmove.cur");
        return cursor;
    }();
    return hmove;
}

HWND CreateMainWindow(HINSTANCE hInstance, bool visible)
{
    InitCommonControls();

    WNDCLASSEXA wcx = {};
    wcx.cbSize = 48;
    wcx.style = CS_HREDRAW | CS_VREDRAW;
    wcx.lpfnWndProc = TheWindowProc;
    wcx.cbClsExtra = 0;
    wcx.cbWndExtra = 0;
    wcx.hInstance = hInstance;
    wcx.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wcx.hCursor = LoadCursorFromFileA("res/harrow.cur");
    wcx.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
    wcx.lpszMenuName = nullptr;
    wcx.lpszClassName = "Map Editor";
    wcx.hIconSm = static_cast<HICON>(LoadImageA(nullptr, "res/RadIraz.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    // Without them the window falls back on the system's arrow and icon;
    // say which file is missing, as for every image.
    if (!wcx.hCursor)
        ReportImageFailure("res/harrow.cur");
    if (!wcx.hIconSm)
        ReportImageFailure("res/RadIraz.ico");

    // The menu exists before the window: WM_CREATE checks one of its items.
    menu = LoadMenuA(hInstance, MAKEINTRESOURCEA(IDR_MAINMENU));

    if (!RegisterClassExA(&wcx))
        return nullptr;

    return CreateWindowExA(0, "Map Editor", "Map/Level Editor",
                           WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0),
                           CW_USEDEFAULT, CW_USEDEFAULT, WindowX, WindowY,
                           nullptr, menu, nullptr, nullptr);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    (void)nShowCmd;

    HWND hWnd = CreateMainWindow(hInstance, true);
    if (!hWnd)
        return 0;

    // The caller's show mode is ignored: the editor always opens normally.
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);

    std::vector<std::string> Args = CommandArgs();

    Game_Init(hWnd);

    // The level named first on the command line is read once.  It is the
    // user's choice (a file manager passes the file opened with the editor),
    // so a failure is shown as well as written to stderr, and the editor
    // starts all the same.
    if (Args.size() >= 2) {
        ReportOwner = hWnd;
        LoadLvlFile(Args[1].c_str());
        ReportOwner = nullptr;
    }

    // For start-up measurements and tests: LEVELEDIT_QUIT_AFTER_FRAMES=N
    // ends the loop after the N-th frame.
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
        // A held piece shows the move cursor, set again every frame.
        if (ObjSelToPlace)
            SetCursor(MoveCursor());
        Game_Main(hWnd);
        if (framesToQuit > 0 && ++frames == framesToQuit)
            PostQuitMessage(0);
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

    case WM_DESTROY:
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
