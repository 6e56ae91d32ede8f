// The main window, start-up, frame composition and presentation, headless.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "model/Main.h"
#include "platform/testing.h"
#include "resources/resource.h"
#include "shell/WinMain.h"
#include "support/bmp_writer.h"
#include "support/editor_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr COLORREF GRAY = RGB(128, 128, 128);
constexpr COLORREF BLACK = RGB(0, 0, 0);

COLORREF Ref(uint32_t rgb) { return RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb)); }

// A strip of the test's own making: which pixels its mask lets through (mask
// black) and the image's colour at each pixel (black where the mask is
// white, as sprite strips are drawn).  Every colour channel is below 128, so
// a pixel drawn without its mask over gray is told apart from one drawn
// through it.
struct Art {
    int width, height;
    std::function<bool(int x, int y)> shown;
    std::function<uint32_t(int x, int y)> colour;

    uint32_t Image(int x, int y) const { return shown(x, y) ? colour(x, y) : 0x000000; }
    uint32_t Mask(int x, int y) const { return shown(x, y) ? 0x000000 : 0xFFFFFF; }

    // What a masked draw of pixel (x, y) leaves on `below`: AND with the
    // mask, OR with the image.
    COLORREF Over(COLORREF below, int x, int y) const { return (below & Ref(Mask(x, y))) | Ref(Image(x, y)); }

    void Write(const std::string& image, const std::string& mask) const
    {
        std::vector<uint32_t> px, mk;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                px.push_back(Image(x, y));
                mk.push_back(Mask(x, y));
            }
        bmpw::WriteBytes(image, bmpw::EncodeBmp(width, height, px, 24));
        bmpw::WriteBytes(mask, bmpw::EncodeBmp(width, height, mk, 1));
    }
};

// The canvas: a checkerboard of 8-pixel squares, the shown ones shaded by place.
const Art Canvas = { 455, 255, [](int x, int y) { return (x / 8 + y / 8) % 2 == 0; },
                     [](int x, int y) { return uint32_t(x % 100) << 16 | uint32_t(y % 100) << 8 | 0x21; } };
// The tool buttons: two frames of 51 x 30, each with a clear band at its right.
const Art Buttons = { 102, 30, [](int x, int) { return x % 51 < 40; },
                      [](int x, int y) { return uint32_t(0x10 + x / 2) << 16 | uint32_t(0x40 + y) << 8 | 0x50; } };
// Three tiles of 32 x 32, each with a clear border of 4 pixels.
const Art Tiles = { 96, 32, [](int x, int y) { return x % 32 >= 4 && x % 32 < 28 && y >= 4 && y < 28; },
                    [](int x, int y) { return uint32_t(0x08 * (x / 32 + 1)) << 16 | uint32_t(x % 32) << 8 | uint32_t(y); } };

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ResetEditorState(); }
    void TearDown() override { ResetEditorState(); }

    // Dispatches what the queue holds, as one drain of the frame loop does.
    static void Drain()
    {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT)
            DispatchMessageA(&msg);
    }
};

TEST_F(WindowTest, CreationMarksNormalAndReportsTheClientSize)
{
    HWND hWnd = CreateMainWindow(GetModuleHandleA(nullptr), false);
    ASSERT_NE(hWnd, nullptr);
    // WM_CREATE and the first WM_SIZE arrived while the window was created.
    EXPECT_EQ(ObjSetSel, ID_TILESETS_NORMAL);
    EXPECT_EQ(GetMenuState(menu, ID_TILESETS_NORMAL, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(WindowX, 784);
    EXPECT_EQ(WindowY, 541);
    RECT rc;
    ASSERT_TRUE(GetClientRect(hWnd, &rc));
    EXPECT_EQ(rc.right, 784);
    EXPECT_EQ(rc.bottom, 541);
    DestroyWindow(hWnd);
}

#ifdef _WIN32
// Windows draws the title bar with the icon the class had when the window
// was made: the program's icon must be there from the start, not set after
// the first frame.
TEST_F(WindowTest, TheShownWindowHasTheProgramsIconFromTheStart)
{
    HWND hWnd = CreateMainWindow(GetModuleHandleA(nullptr), true);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_NE(GetClassLongPtrA(hWnd, GCLP_HICONSM), 0);
    DestroyWindow(hWnd);
}
#endif

// Until the first frame is presented the client shows the class
// background: the system's window colour, white.
TEST_F(WindowTest, TheClientShowsTheClassBackgroundUntilTheFirstPresent)
{
    HWND hWnd = CreateMainWindow(GetModuleHandleA(nullptr), false);
    ASSERT_NE(hWnd, nullptr);
    HDC window = GetDC(hWnd);
    for (POINT p : { POINT{ 0, 0 }, POINT{ 400, 300 }, POINT{ 783, 540 } })
        EXPECT_EQ(GetPixel(window, p.x, p.y), RGB(255, 255, 255)) << p.x << "," << p.y;
    ReleaseDC(hWnd, window);
    DestroyWindow(hWnd);
}

TEST_F(WindowTest, SizeMessagesSetTheWindowSize)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    struct Case { WORD w, h; } cases[] = { { 300, 200 }, { 0, 0 }, { 65535, 1 } };
    for (const Case& c : cases) {
        EXPECT_EQ(TheWindowProc(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.w, c.h)), 0);
        EXPECT_EQ(WindowX, c.w);
        EXPECT_EQ(WindowY, c.h);
    }
    // The back buffer keeps the size it was made with: nothing else is resized.
    EXPECT_EQ(bmoMap.GetWidth(), 784);
    EXPECT_EQ(bmoMap.GetHeight(), 541);
}

// A message the procedure does not handle reaches the default procedure:
// the close box's WM_CLOSE destroys the window only there.  Others leave
// the editor as it was.
TEST_F(WindowTest, OtherMessagesGoToTheDefaultProcedure)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    const EditorSnapshot before;
    TheWindowProc(hWnd, WM_CHAR, 'x', 0);
    TheWindowProc(hWnd, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(EditorSnapshot().DifferenceFrom(before), "");

    TheWindowProc(hWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(HDC(bmoMap), nullptr) << "WM_DESTROY came through the procedure";
}

TEST_F(WindowTest, DestroyReleasesEverySurfaceAndPostsQuit)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    ASSERT_NE(HDC(bmoMap), nullptr);
    ASSERT_NE(HDC(bmoArea), nullptr);

    // The close box: WM_CLOSE goes to the default handling, which destroys.
    PostMessageA(hWnd, WM_CLOSE, 0, 0);
    MSG msg = {};
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message != WM_QUIT)
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
    EXPECT_FALSE(IsWindow(hWnd));

    for (BitMapObject* s : Surfaces) {
        EXPECT_EQ(HDC(*s), nullptr);
        EXPECT_EQ(s->GetWidth(), 0);
    }
    // A composition after the destroy draws nothing and does not fail.
    Game_Main(hWnd);
}

TEST_F(WindowTest, GameInitBuildsCanvasAndButtons)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(bmoMap.GetWidth(), 784);
    EXPECT_EQ(bmoMap.GetHeight(), 541);
    EXPECT_EQ(rcTemp.right, 784);
    EXPECT_EQ(rcTemp.bottom, 541);
    EXPECT_EQ(CanvesArea.x, 100);
    EXPECT_EQ(CanvesArea.y, 29);
    EXPECT_EQ(CanvesArea.width, 455);
    EXPECT_EQ(CanvesArea.height, 255);
    EXPECT_EQ(CanvesArea.type, 1);
    ASSERT_EQ(EditTiles.size(), 2u);
    EXPECT_EQ(EditTiles[0].x, 560);
    EXPECT_EQ(EditTiles[0].y, 29);
    EXPECT_EQ(EditTiles[0].type, 1);
    EXPECT_EQ(EditTiles[1].y, 58);
    EXPECT_EQ(EditTiles[1].type, 2);
    EXPECT_EQ(EditTiles[1].width, 51);
    EXPECT_EQ(EditTiles[1].height, 30);
    // The assets of the repo load, masks included: a surface that was never
    // loaded is empty.
    for (const BitMapObject* s : { &bmoArea, &bmoAreaMask }) {
        EXPECT_GE(s->GetWidth(), 455);
        EXPECT_GE(s->GetHeight(), 255);
    }
    for (const BitMapObject* s : { &bmoEdit, &bmoEditMask }) {
        EXPECT_GE(s->GetWidth(), 102);
        EXPECT_GE(s->GetHeight(), 30);
    }
}

// The frame tests start the editor in a scratch folder that holds strips of
// the test's own making in images/ (and the repo's cursors and icon in res/),
// so every expected pixel comes from the test, not from what the editor
// loaded.
class FrameTest : public WindowTest {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        home = fs::current_path();
        dir = fs::temp_directory_path() / ("frame_test_" + std::to_string(::getpid()));
        fs::create_directories(dir / "images");
        fs::create_directories(dir / "res");
        for (const char* name : { "harrow.cur", "hmove.cur", "RadIraz.ico" })
            fs::copy_file(home / "res" / name, dir / "res" / name, fs::copy_options::overwrite_existing);
        Canvas.Write(Path("images/MapArea.bmp"), Path("images/MapAreaMask.bmp"));
        Buttons.Write(Path("images/Edit.bmp"), Path("images/EditMask.bmp"));
        Tiles.Write(Path("tiles.bmp"), Path("tilesmask.bmp"));
        fs::current_path(dir);
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        std::filesystem::current_path(home);
        std::filesystem::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }

    std::filesystem::path home, dir;
};

TEST_F(FrameTest, FirstFrameIsComposedOverGrayLaterOnesOverBlack)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(GetPixel(bmoMap, 5, 5), GRAY);

    Game_Main(hWnd);
    EXPECT_EQ(GetPixel(bmoMap, 5, 5), GRAY);
    // The canvas: frame 1 of the canvas strip at (100, 29), masked over
    // gray.  The points fall on shown and on clear squares.
    for (int p : { 0, 17, 200, 454 }) {
        int x = p, y = (p * 7) % 255;
        EXPECT_EQ(GetPixel(bmoMap, 100 + x, 29 + y), Canvas.Over(GRAY, x, y)) << "canvas pixel " << x << "," << y;
    }
    EXPECT_EQ(GetPixel(bmoMap, 100 + 1, 29 + 1), Ref(Canvas.colour(1, 1))) << "a shown square hides the gray";
    EXPECT_EQ(GetPixel(bmoMap, 100 + 9, 29 + 1), GRAY) << "a clear square shows the gray";

    // The present copies the frame, then clears the back buffer to black.
    TheWindowProc(hWnd, WM_PAINT, 0, 0);
    HDC window = GetDC(hWnd);
    EXPECT_EQ(GetPixel(window, 5, 5), GRAY);
    EXPECT_EQ(GetPixel(window, 150, 100), Canvas.Over(GRAY, 50, 71));
    EXPECT_EQ(GetPixel(bmoMap, 5, 5), BLACK);
    EXPECT_EQ(GetPixel(bmoMap, 150, 100), BLACK);
    ReleaseDC(hWnd, window);

    // A second paint with no frame between shows black.
    TheWindowProc(hWnd, WM_PAINT, 0, 0);
    EXPECT_EQ(GetPixel(GetDC(hWnd), 150, 100), BLACK);

    Game_Main(hWnd);
    EXPECT_EQ(GetPixel(bmoMap, 5, 5), BLACK);
    EXPECT_EQ(GetPixel(bmoMap, 150, 100), Canvas.Over(BLACK, 50, 71));
}

TEST_F(FrameTest, TheSecondButtonLiesOverTheFirstOnRow58)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    TheWindowProc(hWnd, WM_PAINT, 0, 0);   // compose over black
    Game_Main(hWnd);
    for (int x : { 0, 10, 25, 45, 50 }) {
        // Row 58 is row 29 of button 1 and row 0 of button 2, drawn last.
        COLORREF under = Buttons.Over(BLACK, x, 29);
        EXPECT_EQ(GetPixel(bmoMap, 560 + x, 58), Buttons.Over(under, 51 + x, 0));
        EXPECT_EQ(GetPixel(bmoMap, 560 + x, 40), Buttons.Over(BLACK, x, 11));
        EXPECT_EQ(GetPixel(bmoMap, 560 + x, 80), Buttons.Over(BLACK, 51 + x, 22));
    }
}

TEST_F(FrameTest, BlocksAreDrawnOverTheCanvasInOrder)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    // Block 2 (frame 3) overlaps the lower right of block 1 (frame 1).
    std::ofstream(Path("level.lvl"), std::ios::binary) << "tiles.bmp tilesmask.bmp\r\n"
                                                          "200 100 1 0 32 32\r\n"
                                                          "216 116 3 0 32 32\r\n";
    LoadLvlFile("level.lvl");
    ASSERT_EQ(Tile2.size(), 2u);
    TheWindowProc(hWnd, WM_PAINT, 0, 0);
    Game_Main(hWnd);

    for (int x = 200; x < 248; x += 3) {
        for (int y = 100; y < 148; y += 5) {
            COLORREF expect = Canvas.Over(BLACK, x - 100, y - 29);
            if (x < 232 && y < 132)
                expect = Tiles.Over(expect, x - 200, y - 100);
            if (x >= 216 && y >= 116)
                expect = Tiles.Over(expect, 64 + x - 216, y - 116);
            EXPECT_EQ(GetPixel(bmoMap, x, y), expect) << x << "," << y;
        }
    }
}

TEST_F(FrameTest, TheHeldPieceFollowsTheModeTable)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    std::ofstream(Path("set.til")) << "tiles.bmp tilesmask.bmp o 2 20 40 32 32 1";
    LoadTileFile("set.til");
    ASSERT_EQ(ObjectWidth, 32);
    iMouseX = 300;
    iMouseY = 150;
    ObjSelToPlace = true;
    CursorObjtype = 2;
    const int left = iMouseX - 16, top = iMouseY - 16;

    struct Case { int mode; bool tool; const char* what; } cases[] = {
        { ID_TILESETS_NORMAL, false, "tile 2 ORed onto the canvas" },
        { ID_TILESETS_POWERUPS, false, "nothing" },
        { ID_TILESETS_SPEACIL, false, "button strip frame 2 at 50 x 29" },
        { ID_TILESETS_NORMAL, true, "button strip frame 2 at 50 x 29" },
    };
    for (const Case& c : cases) {
        ObjSetSel = c.mode;
        EditObjSel = c.tool;
        TheWindowProc(hWnd, WM_PAINT, 0, 0);
        Game_Main(hWnd);
        for (int d : { 2, 9, 20, 30, 45 }) {
            COLORREF canvas = Canvas.Over(BLACK, left + d - 100, top + d - 29);
            COLORREF expect = canvas;
            // A held tile has no mask surface (its mask strip is never
            // loaded): it is laid over the picture by OR alone.
            if (c.mode == ID_TILESETS_NORMAL && !c.tool && d < 32)
                expect = canvas | Ref(Tiles.Image(32 + d, d));
            else if (c.mode != ID_TILESETS_POWERUPS && d < 29)
                expect = Buttons.Over(canvas, 50 + d, d);
            EXPECT_EQ(GetPixel(bmoMap, left + d, top + d), expect) << c.what << " at " << d;
        }
    }
}

TEST_F(WindowTest, APresentAfterTheWindowGrewCopiesOnlyTheBackBuffer)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(MoveWindow(hWnd, 0, 0, 1000, 700, TRUE));
    EXPECT_GT(WindowX, 784);
    EXPECT_GT(WindowY, 541);
    Game_Main(hWnd);
    TheWindowProc(hWnd, WM_PAINT, 0, 0);
    HDC window = GetDC(hWnd);
    EXPECT_EQ(GetPixel(window, 783, 540), GRAY);
    EXPECT_EQ(GetPixel(window, 790, 10), BLACK);
    EXPECT_EQ(GetPixel(window, 10, 560), BLACK);

    // Minimised: nothing is copied, the back buffer is still cleared.
    TheWindowProc(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
    Game_Main(hWnd);
    TheWindowProc(hWnd, WM_PAINT, 0, 0);
    EXPECT_EQ(GetPixel(window, 783, 540), GRAY);
    EXPECT_EQ(GetPixel(bmoMap, 783, 540), BLACK);
}

#ifndef _WIN32
// The window shows what was drawn on it, whichever way: a whole frame
// copied from a back buffer is shown without a copy of its own, so the
// window must keep that picture when the back buffer is drawn on, filled or
// deleted afterwards, and when it is drawn on itself or resized.
TEST_F(WindowTest, TheWindowKeepsThePictureDrawnOnItWhateverHappensToTheBackBuffer)
{
    constexpr COLORREF WHITE = RGB(255, 255, 255), RED = RGB(200, 0, 0), GREEN = RGB(0, 200, 0),
                       BLUE = RGB(0, 0, 200);
    constexpr int W = 784, H = 541;   // the main window's client size
    struct Scene {
        HWND hWnd;
        HDC window, back;
        HBITMAP backBitmap;
        void Fill(HDC dc, RECT r, COLORREF c)
        {
            HBRUSH brush = CreateSolidBrush(c);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        }
        void Present() { BitBlt(window, 0, 0, W, H, back, 0, 0, SRCCOPY); }
        void Frame(COLORREF c) { Fill(back, { 0, 0, W, H }, c); Present(); }
    };
    struct Pixel { int x, y; COLORREF window; };
    struct Case {
        const char* what;
        std::function<void(Scene&)> act;
        std::vector<Pixel> expect;   // before the resize
        COLORREF back;               // the back buffer's pixel at (1, 1)
    };
    const std::vector<Case> cases = {
        { "the class background before any frame", [](Scene&) {}, { { 0, 0, WHITE }, { W - 1, H - 1, WHITE } }, BLACK },
        { "a frame, then the back buffer cleared whole",
          [](Scene& s) { s.Frame(RED); s.Fill(s.back, { 0, 0, W, H }, GREEN); },
          { { 0, 0, RED }, { W - 1, H - 1, RED } }, GREEN },
        { "a frame, then a little drawn into the back buffer",
          [](Scene& s) { s.Frame(RED); s.Fill(s.back, { 0, 0, 5, 5 }, GREEN); },
          { { 1, 1, RED }, { W - 1, H - 1, RED } }, GREEN },
        { "frames in turn, each clearing the back buffer after it",
          [](Scene& s) {
              s.Frame(RED); s.Fill(s.back, { 0, 0, W, H }, BLACK);
              s.Frame(GREEN); s.Fill(s.back, { 0, 0, W, H }, BLUE);
              s.Frame(WHITE); s.Fill(s.back, { 0, 0, W, H }, BLUE); s.Fill(s.back, { 0, 0, 5, 5 }, RED);
          },
          { { 1, 1, WHITE }, { W - 1, H - 1, WHITE } }, RED },
        { "a frame, then drawing on the window itself",
          [](Scene& s) { s.Frame(RED); s.Fill(s.window, { 10, 10, 20, 20 }, BLUE); s.Fill(s.back, { 0, 0, W, H }, GREEN); },
          { { 15, 15, BLUE }, { 1, 1, RED }, { W - 1, H - 1, RED } }, GREEN },
        { "part of a frame only",
          [](Scene& s) { s.Fill(s.back, { 0, 0, W, H }, RED); BitBlt(s.window, 0, 0, 100, 100, s.back, 0, 0, SRCCOPY); },
          { { 99, 99, RED }, { 100, 1, WHITE }, { W - 1, H - 1, WHITE } }, RED },
        { "a frame from elsewhere in the back buffer",
          [](Scene& s) { s.Fill(s.back, { 0, 0, W, H }, RED); s.Fill(s.back, { 0, 0, 1, 1 }, GREEN);
                         BitBlt(s.window, 0, 0, W, H, s.back, 1, 0, SRCCOPY); },
          { { 0, 0, RED }, { W - 2, 0, RED }, { W - 1, 0, WHITE } }, RED },
        { "a frame, then the back buffer deleted",
          [](Scene& s) {
              s.Frame(RED);
              HGDIOBJ keep = SelectObject(s.back, CreateCompatibleBitmap(s.window, W, H));
              EXPECT_TRUE(DeleteObject(keep));
              s.Fill(s.back, { 0, 0, W, H }, GREEN);
          },
          { { 0, 0, RED }, { W - 1, H - 1, RED } }, GREEN },
    };
    for (bool resize : { false, true }) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (resize ? ", then the window grown" : ""));
            Scene s;
            s.hWnd = CreateMainWindow(GetModuleHandleA(nullptr), false);
            ASSERT_NE(s.hWnd, nullptr);
            s.window = GetDC(s.hWnd);
            s.back = CreateCompatibleDC(s.window);
            s.backBitmap = CreateCompatibleBitmap(s.window, W, H);
            HGDIOBJ stock = SelectObject(s.back, s.backBitmap);
            c.act(s);
            if (resize) {
                // What the window showed stays at the top left; the new area is black.
                ASSERT_TRUE(MoveWindow(s.hWnd, 0, 0, 1000, 700, TRUE));
                RECT rc;
                ASSERT_TRUE(GetClientRect(s.hWnd, &rc));
                ASSERT_GT(rc.right, W);
                ASSERT_GT(rc.bottom, H);
                EXPECT_EQ(GetPixel(s.window, rc.right - 1, rc.bottom - 1), BLACK);
                EXPECT_EQ(GetPixel(s.window, W, 0), BLACK);
                s.Fill(s.back, { 0, 0, W, H }, BLUE);   // and it is the window's own
            }
            for (const Pixel& p : c.expect)
                EXPECT_EQ(GetPixel(s.window, p.x, p.y), p.window) << "at " << p.x << "," << p.y;
            if (!resize) {
                EXPECT_EQ(GetPixel(s.back, 1, 1), c.back);
            }
            DeleteObject(SelectObject(s.back, stock));
            DeleteDC(s.back);
            ReleaseDC(s.hWnd, s.window);
            DestroyWindow(s.hWnd);
            ResetEditorState();   // so that the next case can make the window again
        }
    }
}
#endif

TEST_F(WindowTest, ThePaintMessageComesWhenNothingElseWaits)
{
    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    Game_Main(hWnd);   // invalidates the window
    PostMessageA(hWnd, WM_KEYDOWN, 'X', 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

// Arguments are bytes: they come back exactly as given, whether or not
// they are UTF-8.
TEST(CommandLine, ArgumentsComeBackWholeAndByteForByte)
{
    std::string longPath = "/tmp/" + std::string(300, 'a') + ".lvl";
    const char* argv[] = { "/usr/bin/leveledit", "my level.lvl", "caf\xc3\xa9.lvl", "quote\"d",
                           "back\\\\slash\\", longPath.c_str(), "",
                           "niveau\xe9.lvl",             // Latin-1
                           "nul\xc0\x80.lvl",            // an over-long NUL
                           "\xed\xb2\x80.lvl",           // an encoded surrogate
                           "\xf4\x90\x80\x80 \xff\xfe",   // past U+10FFFF, bytes that begin nothing
                           "\xe2\x82 cut \xf0\x9f\x98",  // characters cut short
                           "\xf0\x9f\x98\x80 \xe2\x82\xac" };  // four- and three-byte characters
    const int count = int(sizeof argv / sizeof argv[0]);
    SetProcessCommandLine(count, const_cast<char**>(argv));
    std::vector<std::string> args = CommandArgs();
    ASSERT_EQ(args.size(), size_t(count));
    for (int i = 0; i < count; i++)
        EXPECT_EQ(args[size_t(i)], argv[i]) << "argument " << i;
}

// The tests below run the real programs through a POSIX shell; the
// Windows build checks its programs with its own scripts (tests/wine/).
#ifndef _WIN32

// The renderer draws exactly the frame the editor composes.
TEST_F(WindowTest, TheRendererDrawsTheEditorsFrame)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("render_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string rendered = (dir / "rendered.png").string();

    std::string command = std::string(LE_RENDERER) + " --tiles examples/demo.til --output " + rendered
        + " examples/demo.lvl > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    HWND hWnd = StartEditorWindow();
    ASSERT_NE(hWnd, nullptr);
    LoadLvlFile("examples/demo.lvl");
    LoadTileFile("examples/demo.til");
    Game_Main(hWnd);
    std::string composed;
    ASSERT_TRUE(EncodePng(bmoMap, &composed));

    std::ifstream in(rendered, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, composed);
    fs::remove_all(dir);
}

TEST(Renderer, ReportsBadCommandLinesAndFiles)
{
    std::string r = LE_RENDERER;
    EXPECT_EQ(std::system((r + " --help > /dev/null").c_str()), 0);
    EXPECT_NE(std::system((r + " > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((r + " --bogus x.lvl > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((r + " /no/such/level.lvl > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((r + " --output /no/such/dir/x.png examples/demo.lvl > /dev/null 2>&1").c_str()), 0);

    // A level whose tile image is missing would draw without its blocks.
    const std::string level =
        (std::filesystem::temp_directory_path() / ("render_gone_" + std::to_string(::getpid()) + ".lvl")).string();
    std::ofstream(level, std::ios::binary) << "/no/such/tiles.bmp examples/demo_tiles_mask.bmp\r\n120 40 1 0 32 32\r\n";
    EXPECT_NE(std::system((r + " --output /dev/null " + level + " > /dev/null 2>&1").c_str()), 0);
    std::filesystem::remove(level);
}

// The exit status tells a bad command line (1) from a picture that could not
// be written (2), and the reason is given.  A picture that fails is never
// left half written, and an older one stays as it was.
TEST(Renderer, ExitStatusTellsABadCommandLineFromAPictureNotWritten)
{
    namespace fs = std::filesystem;
    const std::string tag = std::to_string(::getpid());
    const fs::path dir = fs::temp_directory_path() / ("render_status_" + tag);
    const fs::path err = fs::temp_directory_path() / ("render_status_" + tag + ".err");
    fs::create_directories(dir);
    const fs::path picture = dir / "level.png";
    std::ofstream(picture, std::ios::binary) << "older picture";
    // A level whose second record cannot be read: drawn with the first
    // block and a warning, or refused with --strict.
    const std::string part = (dir / "part.lvl").string();
    std::ofstream(part, std::ios::binary) << "examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n"
                                             "120 40 1 0 32 32\r\n160 40 one 0 32 32\r\n";

    struct Case { std::string run; int status; std::string reason; };
    const std::string r = LE_RENDERER;
    const Case cases[] = {
        { r, 1, "Usage" },
        { r + " --bogus examples/demo.lvl", 1, "unknown option" },
        { r + " examples/demo.lvl --output", 1, "needs a file name" },
        { r + " --output /dev/full examples/demo.lvl", 2, "No space left on device" },
        { r + " --output /no/such/dir/x.png examples/demo.lvl", 2, "No such file or directory" },
        { r + " --output " + dir.string() + " examples/demo.lvl", 2, "Is a directory" },
        // The file-size limit stops the write part way, as a full disk would.
        { "ulimit -f 2; exec " + r + " --output " + picture.string() + " examples/demo.lvl", 2, "File too large" },
        { r + " --output /dev/null " + part, 0, "\": line 3, field 3 (type): found \"one\"" },
        { r + " --strict --output /dev/null " + part, 1, "the rest of the file was not read" },
    };
    for (const Case& c : cases) {
        int status = std::system((c.run + " > /dev/null 2> " + err.string()).c_str());
        std::ifstream in(err);
        const std::string output((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(WIFEXITED(status)) << c.run;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.run << "\n" << output;
        EXPECT_NE(output.find(c.reason), std::string::npos) << c.run << "\n" << output;
    }

    std::ifstream in(picture, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "older picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2)
        << "a temporary picture was left behind";
    fs::remove_all(dir);
    fs::remove(err);
}

// The renderer's output through a symbolic link writes the file the link
// names, even one that does not exist yet, and the link stays a link; a
// device is written in place.
TEST(Renderer, WritesThroughASymbolicLinkAndIntoADevice)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("render_link_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "old.png", std::ios::binary) << "older picture";
    fs::create_symlink("old.png", dir / "to-old.png");
    fs::create_symlink("new.png", dir / "dangling.png");

    struct Case { std::string output; fs::path written; };
    const Case cases[] = {
        { (dir / "to-old.png").string(), dir / "old.png" },
        { (dir / "dangling.png").string(), dir / "new.png" },
        { "/dev/null", "" },
    };
    for (const Case& c : cases) {
        const std::string run = std::string(LE_RENDERER) + " --output " + c.output + " examples/demo.lvl > /dev/null";
        EXPECT_EQ(std::system(run.c_str()), 0) << c.output;
        if (c.written.empty())
            continue;
        EXPECT_TRUE(fs::is_symlink(c.output)) << c.output;
        std::ifstream in(c.written, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}).substr(1, 3), "PNG") << c.output;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 4)
        << "a temporary picture was left behind";
    fs::remove_all(dir);
}

// A level named on the command line that cannot be read is shown to the
// user (here the message box prints itself, caption first), and the editor
// starts all the same and quits after its first frame.
TEST(Editor, ReportsALevelOnItsCommandLineThatCannotBeRead)
{
    namespace fs = std::filesystem;
    const fs::path err = fs::temp_directory_path() / ("editor_err_" + std::to_string(::getpid()));
    const std::string command = "QT_QPA_PLATFORM=offscreen LEVELEDIT_QUIT_AFTER_FRAMES=2 " + std::string(LE_EDITOR) +
                                " /no/such/level.lvl 2> " + err.string();
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(err);
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    fs::remove(err);
    EXPECT_NE(output.find("Map/Level Editor: Cannot open level \"/no/such/level.lvl\": No such file or directory"),
              std::string::npos)
        << output;
}

// A FIFO on the editor's command line is refused at once, and the editor
// starts all the same.
TEST(Editor, RefusesAFifoOnItsCommandLineAtOnce)
{
    namespace fs = std::filesystem;
    const std::string base = (fs::temp_directory_path() / ("editor_fifo_" + std::to_string(::getpid()))).string();
    const std::string fifo = base + ".lvl";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "QT_QPA_PLATFORM=offscreen LEVELEDIT_QUIT_AFTER_FRAMES=1 timeout 60 " +
                                std::string(LE_EDITOR) + " " + fifo + " 2> " + base + ".err";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(base + ".err");
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    fs::remove(fifo);
    fs::remove(base + ".err");
    EXPECT_NE(output.find("Cannot open level \"" + fifo + "\": not a regular file"), std::string::npos) << output;
}

// The editor opens a level whose name is not UTF-8 exactly as named: the
// level is read (its missing image is reported under the name the level
// gives), and no "Cannot open level" is reported.
TEST(Editor, OpensALevelWhoseNameIsNotUtf8)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("editor_bytes_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string level = dir.string() + "/niveau\xe9\xc0\x80.lvl";
    std::ofstream(level, std::ios::binary) << "/no/such/niveau.bmp /no/such/niveau.bmp\r\n1 2 3 4 5 6\r\n";
    const std::string err = dir.string() + "/err";
    const std::string command = "QT_QPA_PLATFORM=offscreen LEVELEDIT_QUIT_AFTER_FRAMES=1 " + std::string(LE_EDITOR) +
                                " '" + level + "' 2> " + err;
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(err);
    const std::string output((std::istreambuf_iterator<char>(in)), {});
    fs::remove_all(dir);
    EXPECT_EQ(output.find("Cannot open level"), std::string::npos) << output;
    EXPECT_NE(output.find("Cannot load image \"/no/such/niveau.bmp\""), std::string::npos) << output;
}

// Runs `program` with `args` under a file-size limit of `limit` bytes,
// its stderr going to `err`; returns the wait status.
int RunWithFileSizeLimit(const char* program, std::vector<std::string> args, rlim_t limit, const std::string& err)
{
    // Everything the child needs is made before the fork: after it, only
    // calls that allocate nothing.
    std::vector<char*> argv = { const_cast<char*>(program) };
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Only how the process ends counts here; Qt's PNG writer leaks on
    // libpng's error path, which a leak-checking build would report.
    std::vector<std::string> settings = { "QT_QPA_PLATFORM=offscreen", "LEVELEDIT_QUIT_AFTER_FRAMES=1",
                                          "LSAN_OPTIONS=detect_leaks=0" };
    for (char** e = environ; *e; ++e)
        settings.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : settings)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    const struct rlimit small = { limit, limit };

    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 2) < 0 || setrlimit(RLIMIT_FSIZE, &small) != 0)
            _exit(100);
        execve(program, argv.data(), envp.data());
        _exit(101);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return status;
}

// Both programs live through a write past the file-size limit: the write
// fails and is reported, the process is not killed.
TEST(FileSizeLimit, NeitherProgramIsKilledByAWritePastIt)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("fsize_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string err = (dir / "err").string();

    // The renderer's picture is larger than 64 bytes.
    int status = RunWithFileSizeLimit(LE_RENDERER, { "--output", (dir / "big.png").string(), "examples/demo.lvl" },
                                      64, err);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the renderer died of signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);

    // The editor's report of a level it cannot open goes past 16 bytes of stderr.
    status = RunWithFileSizeLimit(LE_EDITOR, { "/no/such/level.lvl" }, 16, err);
    ASSERT_FALSE(WIFSIGNALED(status)) << "the editor died of signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fs::remove_all(dir);
}

#endif  // _WIN32

}  // namespace
