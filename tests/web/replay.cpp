// replay.cpp -- the Linux editor's side of the browser tests: plays one
// session of tests/web/session.json through the editor's own message loop,
// as the user's mouse, keys and menu would, and writes what the browser
// test compares with the page: the frames the session asks for (PNG) and
// the level it saves.
//
//   web_replay SESSION_FILE SESSION_NAME OUT_DIR      (from the source root,
//                                                     QT_QPA_PLATFORM=offscreen)
//
// The editor starts as `leveledit examples/demo.lvl` starts it (WinMain's
// steps), and every event is followed by one pass of the frame loop, as the
// page gives the program a pass after each event the test sends.  The file
// dialogs are answered through the tests' seam (platform/testing.h): an
// "open" step answers with its first file, a "save" step with
// OUT_DIR/<the file's "saved" name> -- inside the working folder, as the
// page saves inside its own.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Main.h"
#include "platform/testing.h"
#include "programs/common/Reports.h"
#include "resources/resource.h"
#include "shell/Commands.h"
#include "shell/WinMain.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using nlohmann::json;

HWND hWnd = nullptr;
long frames = 0;
std::string outDir, savedPath;

// One pass of WinMain's frame loop: the queue drained, the reports held at
// start-up shown after the first frame, the move cursor, one frame.
// False once the window is gone.
bool Pass()
{
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DrawLoopFrame(hWnd, frames);
    ++frames;
    return true;
}

// WinMain's start on the level named on the command line.
bool Start(const std::string& level)
{
    HoldReports = true;
    hWnd = CreateMainWindow(GetModuleHandleA(nullptr), true);
    if (!hWnd)
        return false;
    ShowWindow(hWnd, SW_SHOWNORMAL);
    UpdateWindow(hWnd);
    ShowReadResult(Game_Init(hWnd));
    if (ShowReadResult(LoadLvlFile(level.c_str())).Ok())
        RememberLevelFile(level.c_str());
    const std::string notice = TakeRecoveryNotice();
    if (!notice.empty())
        ShowReport(notice, true);
    return Pass();
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out.flush());
}

// The back buffer as the last pass composed it: what the page's canvas shows.
bool Snap(const std::string& name)
{
    std::string png;
    if (!EncodePng(bmoMap, &png)) {
        std::fprintf(stderr, "web_replay: frame \"%s\" not encoded: %s\n", name.c_str(), LastPngError());
        return false;
    }
    return WriteFile(outDir + "/" + name + ".png", png);
}

WPARAM KeyCode(const std::string& key)
{
    if (key == "Escape")
        return VK_ESCAPE;
    return WPARAM(std::toupper(static_cast<unsigned char>(key.at(0))));
}

// A file an "open" step chooses: "@saved" is the level a "save" step
// writes, OUT_DIR/<the file's "saved" name>.
std::string Chosen(const std::string& file) { return file == "@saved" ? savedPath : file; }

// Posts what one step's events are and runs a pass.  False when the step
// cannot be played.
bool Play(const json& step)
{
    const std::string type = step.at("type");
    const auto at = [&] { return MAKELPARAM(WORD(step.at("x").get<int>()), WORD(step.at("y").get<int>())); };
    if (type == "snap") {
        // The page takes a "first" snap as the first frame was put on its
        // canvas: here it is only the frame of the first pass.
        if (step.value("first", false) && frames != 1) {
            std::fprintf(stderr, "web_replay: a \"first\" snap after other steps\n");
            return false;
        }
        return Snap(step.at("name"));
    }
    if (type == "move")
        PostMessageA(hWnd, WM_MOUSEMOVE, 0, at());
    else if (type == "down")
        PostMessageA(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    else if (type == "up")
        PostMessageA(hWnd, WM_LBUTTONUP, 0, 0);
    else if (type == "right")
        PostMessageA(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    else if (type == "key")
        PostMessageA(hWnd, WM_KEYDOWN, KeyCode(step.at("key")), 0);
    else if (type == "menu")
        PostMessageA(hWnd, WM_COMMAND, step.at("id").get<int>(), 0);
    else if (type == "open") {
        QueueFileDialogPath(Chosen(step.at("files").at(0)));
        PostMessageA(hWnd, WM_COMMAND, step.at("id").get<int>(), 0);
    } else if (type == "save") {
        QueueFileDialogPath(savedPath);
        PostMessageA(hWnd, WM_COMMAND, ID_FILE_SAVE, 0);
    } else {
        std::fprintf(stderr, "web_replay: unknown step \"%s\"\n", type.c_str());
        return false;
    }
    return Pass();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: web_replay SESSION_FILE SESSION_NAME OUT_DIR\n");
        return 2;
    }
    SetProcessCommandLine(argc, argv);
    outDir = argv[3];

    // A session file that cannot be read, or a step without its fields,
    // ends the run with the reason.
    try {
        std::ifstream in(argv[1]);
        const json sessions = json::parse(in);
        savedPath = outDir + "/" + sessions.at("saved").get<std::string>();
        if (!Start(sessions.at("start")))
            return 1;
        for (const json& step : sessions.at("sessions").at(argv[2]))
            if (!Play(step)) {
                std::fprintf(stderr, "web_replay: step %s did not play\n", step.dump().c_str());
                return 1;
            }
    } catch (const json::exception& e) {
        std::fprintf(stderr, "web_replay: %s, session \"%s\": %s\n", argv[1], argv[2], e.what());
        return 2;
    }
    // What the dialogs said, for the browser test's log.
    for (const DialogRecord& d : OpenedDialogs())
        if (d.kind == "message")
            std::fprintf(stderr, "web_replay: message box: %s\n", d.text.c_str());
    return 0;
}
