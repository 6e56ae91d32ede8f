// The menu, the commands, the keys, the mouse routing and the dialogs,
// driven through the window procedure and the dialog test seam.
#include "drawing/Frame.h"
#include "files/File_Manager.h"
#include "files/Recovery.h"
#include "model/Main.h"
#include "platform/testing.h"
#include "resources/resource.h"
#include "shell/Commands.h"
#include "shell/WinMain.h"
#include "support/editor_state.h"
#include "support/ordinary_user.h"
#include "support/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hWnd = StartEditorWindow();
        ASSERT_NE(hWnd, nullptr);
        ClearDialogSeam();
        dir = fs::temp_directory_path() / ("commands_test_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // The settings and the recovery copies of the test's own, never the
        // user's: a copy would be told of at the user's next start.
        for (Variable& v : variables) {
            const char* value = std::getenv(v.name);
            v.had = value != nullptr;
            v.value = value ? value : "";
        }
#ifndef _WIN32
        setenv("XDG_CONFIG_HOME", (dir / "own-config").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "own-state").c_str(), 1);
#endif
    }
    void TearDown() override
    {
        ClearDialogSeam();
        ResetEditorState();
        fs::remove_all(dir);
        for (const Variable& v : variables) {
            if (v.had)
                setenv(v.name, v.value.c_str(), 1);
            else
                unsetenv(v.name);
        }
    }
    struct Variable {
        const char* name;
        bool had;
        std::string value;
    } variables[2] = { { "XDG_CONFIG_HOME", false, "" }, { "XDG_STATE_HOME", false, "" } };

    LRESULT Command(int id) { return TheWindowProc(hWnd, WM_COMMAND, MAKEWPARAM(WORD(id), 0), 0); }
    LRESULT Key(int vk) { return TheWindowProc(hWnd, WM_KEYDOWN, WPARAM(vk), 1); }

    static Sprite Block(int x, int y, int type) { return MakeSprite(x, y, 32, 32, type); }

    std::string Path(const char* name) const { return (dir / name).string(); }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    HWND hWnd = nullptr;
    fs::path dir;
};

//
// The menu
//

struct MenuLineExpect {
    int depth;
    const char* text;   // nullptr for a separator
    int id;             // -1 for a submenu
};

// Walks a menu depth first, as the resource lists it.
void Walk(HMENU menu, int depth, std::vector<MenuLineExpect>& out, std::vector<std::string>& texts,
          std::vector<UINT>& states)
{
    for (int i = 0; i < GetMenuItemCount(menu); i++) {
        UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        char text[256] = "";
        GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        HMENU sub = GetSubMenu(menu, i);
        // A popup's state carries its item count in the high byte.
        if (!sub && (state & MF_SEPARATOR)) {
            out.push_back({ depth, nullptr, 0 });
            texts.emplace_back();
        } else {
            out.push_back({ depth, nullptr, sub ? -1 : int(GetMenuItemID(menu, i)) });
            texts.emplace_back(text);
        }
        states.push_back(sub ? (state & 0xFF) : state);
        if (sub)
            Walk(sub, depth + 1, out, texts, states);
    }
}

TEST_F(CommandsTest, TheMenuHoldsEveryItemOfTheResource)
{
    const MenuLineExpect expected[] = {
        { 0, "&File", -1 },
        { 1, "New\tCtrl+N", -1 },
        { 2, "Level", 40030 }, { 2, "Game Project", 40032 },
        { 1, nullptr, 0 },
        { 1, "&Open Map\\Level\tCtrl+O", 40012 }, { 1, "Open Game Project", 40035 }, { 1, "ReOpen", 40036 },
        { 1, nullptr, 0 },
        { 1, "Save\tCtrl+S", 40014 }, { 1, "Save As...", 40015 },
        { 1, nullptr, 0 },
        { 1, "Close", 40037 }, { 1, "Close All", 40038 },
        { 1, nullptr, 0 },
        { 1, "E&xit\tCtrl+X", 40001 },
        { 0, "&Edit", -1 },
        { 1, "Undo\tCtrl+Z", 40002 }, { 1, "Repeate\tCtrl+Y", 40003 },
        { 1, nullptr, 0 },
        { 1, "Cut\tCtrl+X", 40004 }, { 1, "Copy\tCtrl+C", 40005 }, { 1, "Paste\tCtrl+V", 40006 },
        { 1, "Delete Obj\tDel", 40007 }, { 1, "Select All\tCtrl+A", 40016 }, { 1, "Clear Level", 40034 },
        { 1, nullptr, 0 },
        { 0, "View", -1 },
        { 1, "Grid", 40033 },
        { 0, "&Objects", -1 },
        { 1, "Load Object", 40025 },
        { 1, nullptr, 0 },
        { 1, "Tile Sets", -1 },
        { 2, "Normal", 40022 }, { 2, "Power Up's", 40023 }, { 2, "Speacil", 40024 },
        { 1, nullptr, 0 },
        { 1, "Animation", -1 },
        { 2, "Load Animation", 40027 }, { 2, "Play Animation", 40028 },
        { 0, "Game", -1 },
        { 1, nullptr, 0 },
        { 0, "Level", -1 },
        { 1, nullptr, 0 },
        { 0, "Help", -1 },
        { 1, "&Help", 40010 },
        { 1, nullptr, 0 },
        { 1, "&About", 40017 },
    };

    // As the resource defines it: nothing marked or greyed.
    HMENU fresh = LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_MAINMENU));
    ASSERT_NE(fresh, nullptr);
    std::vector<MenuLineExpect> lines;
    std::vector<std::string> texts;
    std::vector<UINT> states;
    Walk(fresh, 0, lines, texts, states);

    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); i++) {
        SCOPED_TRACE("line " + std::to_string(i) + " " + (expected[i].text ? expected[i].text : "separator"));
        EXPECT_EQ(lines[i].depth, expected[i].depth);
        EXPECT_EQ(lines[i].id, expected[i].id);
        EXPECT_EQ(texts[i], expected[i].text ? expected[i].text : "");
        EXPECT_EQ(states[i] & (MF_CHECKED | MF_GRAYED | MF_DISABLED), 0u);
    }
    DestroyMenu(fresh);
}

TEST_F(CommandsTest, TileSetCommandsMoveTheMark)
{
    auto marks = [] {
        return std::string(GetMenuState(menu, 40022, MF_BYCOMMAND) & MF_CHECKED ? "N" : "-")
             + (GetMenuState(menu, 40023, MF_BYCOMMAND) & MF_CHECKED ? "P" : "-")
             + (GetMenuState(menu, 40024, MF_BYCOMMAND) & MF_CHECKED ? "S" : "-");
    };
    EXPECT_EQ(marks(), "N--");   // marked by WM_CREATE

    ObjSelToPlace = true;        // a held tile stays held
    CursorObjtype = 3;
    struct Case { int id; const char* marks; } cases[] = {
        { 40023, "-P-" }, { 40023, "-P-" }, { 40024, "--S" }, { 40022, "N--" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command(c.id), 0);
        EXPECT_EQ(ObjSetSel, c.id);
        EXPECT_EQ(marks(), c.marks);
        EXPECT_TRUE(ObjSelToPlace);
        EXPECT_EQ(CursorObjtype, 3);
    }
}

TEST_F(CommandsTest, ItemsWithoutACommandDoNothing)
{
    Tile2 = { Block(200, 100, 1) };
    ObjSetSel = ID_TILESETS_NORMAL;
    for (int id : { 40030, 40032, 40035, 40036, 40015, 40037, 40038, 40002, 40003, 40004, 40005,
                    40006, 40007, 40016, 40034, 40033, 40010, 12345 }) {
        EXPECT_EQ(Command(id), 0) << id;
        EXPECT_EQ(Tile2.size(), 1u) << id;
        EXPECT_TRUE(IsWindow(hWnd)) << id;
        EXPECT_EQ(ObjSetSel, ID_TILESETS_NORMAL) << id;
        EXPECT_FALSE(mapfile || loadAnim || tileFile || PlayAnim) << id;
    }
    EXPECT_TRUE(OpenedDialogs().empty());
}

//
// File commands and their dialogs
//

TEST_F(CommandsTest, EachFileDialogOpensWithItsFilterAndFlags)
{
    Command(40012);   // Open
    Command(40025);   // Load Object
    Command(40027);   // Load Animation
    Command(40014);   // Save
    const auto& d = OpenedDialogs();
    ASSERT_EQ(d.size(), 4u);

    struct Case { const char* kind; std::vector<std::string> filter; const char* ext; DWORD flags; } cases[] = {
        { "open", { "Map Files (*.lvl)", "*.lvl", "All Files (*.*)", "*.*" }, "lvl", 0x81004 },
        { "open", { "Tile set's (*.til)", "*.til", "All Files (*.*)", "*.*" }, "til", 0x81004 },
        { "open", { "Animation Files (*.anm)", "*.anm", "All Files (*.*)", "*.*" }, "anm", 0x81004 },
        { "save", { "Map Files (*.lvl)", "*.lvl", "All Files (*.*)", "*.*" }, "lvl", 0x80806 },
    };
    for (size_t i = 0; i < d.size(); i++) {
        EXPECT_EQ(d[i].kind, cases[i].kind);
        EXPECT_EQ(d[i].filter, cases[i].filter);
        EXPECT_EQ(d[i].defExt, cases[i].ext);
        EXPECT_EQ(d[i].flags, cases[i].flags);
        EXPECT_EQ(d[i].structSize, 76u);
        EXPECT_EQ(d[i].maxFile, 260u);
        EXPECT_EQ(d[i].owner, hWnd);
    }
}

TEST_F(CommandsTest, OpenThenCancelKeepsTheLevel)
{
    Tile2 = { Block(200, 100, 1), Block(300, 100, 2) };
    ObjSelToPlace = true;
    CursorObjtype = 2;
    QueueFileDialogCancel();
    Command(40012);
    EXPECT_TRUE(mapfile);
    EXPECT_EQ(Tile2.size(), 2u);
    EXPECT_TRUE(ObjSelToPlace);
    EXPECT_EQ(CursorObjtype, 2);
}

TEST_F(CommandsTest, OpenReplacesTheLevelOnlyWithAReadableFile)
{
    std::ofstream(Path("two.lvl"), std::ios::binary) << "a.bmp b.bmp\r\n1 2 3 4 5 6\r\n7 8 9 10 11 12\r\n";
    Tile2 = { Block(200, 100, 1) };

    // A file that cannot be read: reported in a message box; the level stays.
    fs::permissions(Path("two.lvl"), fs::perms::none);
    AsAnOrdinaryUser([&] {
        QueueFileDialogPath(Path("two.lvl"));
        Command(40012);
        ASSERT_EQ(Tile2.size(), 1u);
        ASSERT_FALSE(OpenedDialogs().empty());
        EXPECT_EQ(OpenedDialogs().back().kind, "message");
        EXPECT_NE(OpenedDialogs().back().text.find("two.lvl"), std::string::npos);
    });
    fs::permissions(Path("two.lvl"), fs::perms::owner_read | fs::perms::owner_write);

    // A name too long for the editor rejects the file as a whole.
    std::ofstream(Path("long.lvl"), std::ios::binary) << std::string(255, 'n') << " m.bmp\r\n1 2 3 4 5 6\r\n";
    Tile2 = { Block(200, 100, 1) };
    ObjSelToPlace = true;
    QueueFileDialogPath(Path("long.lvl"));
    Command(40012);
    EXPECT_EQ(Tile2.size(), 1u);
    EXPECT_TRUE(ObjSelToPlace);
    EXPECT_EQ(OpenedDialogs().back().kind, "message");

    // A readable level replaces the level, and the interaction rests.
    QueueFileDialogPath(Path("two.lvl"));
    Command(40012);
    ASSERT_EQ(Tile2.size(), 2u);
    EXPECT_EQ(Tile2[1].x, 7);
    EXPECT_FALSE(ObjSelToPlace);
    EXPECT_TRUE(OffCanves);
    EXPECT_EQ(ObjectIndex, -1);
}

TEST_F(CommandsTest, SaveAddsTheExtensionAndAsksBeforeReplacing)
{
    std::snprintf(tiles, sizeof tiles, "t.bmp");
    std::snprintf(mask, sizeof mask, "m.bmp");
    Tile2 = { Block(120, 40, 3) };

    QueueFileDialogPath(Path("level"));
    Command(40014);
    EXPECT_EQ(Read(Path("level.lvl")), "t.bmp m.bmp\r\n120 40 3 0 32 32\r\n");

    // Saving over it asks first; "No" keeps the file as it was.
    Tile2.push_back(Block(200, 40, 4));
    QueueFileDialogPath(Path("level.lvl"));
    QueueMessageBoxAnswer(IDNO);
    Command(40014);
    EXPECT_EQ(OpenedDialogs().back().kind, "message");
    EXPECT_EQ(Read(Path("level.lvl")), "t.bmp m.bmp\r\n120 40 3 0 32 32\r\n");

    QueueFileDialogPath(Path("level.lvl"));
    QueueMessageBoxAnswer(IDYES);
    Command(40014);
    EXPECT_EQ(Read(Path("level.lvl")), "t.bmp m.bmp\r\n120 40 3 0 32 32\r\n200 40 4 0 32 32\r\n");

    // A cancel writes nothing.
    QueueFileDialogCancel();
    Command(40014);
    EXPECT_FALSE(fs::exists(Path(".lvl")));
}

// A name that is not UTF-8 goes through the dialogs byte for byte.
TEST_F(CommandsTest, TheDialogsKeepNamesThatAreNotUtf8)
{
    std::snprintf(tiles, sizeof tiles, "t.bmp");
    std::snprintf(mask, sizeof mask, "m.bmp");
    Tile2 = { Block(120, 40, 3) };
    const std::string name = Path("niveau\xe9\xc0\x80.lvl");
    QueueFileDialogPath(name);
    Command(40014);
    EXPECT_EQ(Read(name), "t.bmp m.bmp\r\n120 40 3 0 32 32\r\n");

    Tile2.clear();
    QueueFileDialogPath(name);
    Command(40012);
    ASSERT_EQ(Tile2.size(), 1u);
    EXPECT_EQ(Tile2[0].x, 120);
}

#ifndef _WIN32
// A FIFO chosen in the open dialog is refused at once, in a message box.
TEST_F(CommandsTest, AFifoChosenToOpenIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo(Path("fifo.lvl").c_str(), 0600), 0);
    Tile2 = { Block(120, 40, 3) };
    QueueFileDialogPath(Path("fifo.lvl"));
    Command(40012);
    EXPECT_EQ(Tile2.size(), 1u);
    ASSERT_FALSE(OpenedDialogs().empty());
    EXPECT_EQ(OpenedDialogs().back().kind, "message");
    EXPECT_NE(OpenedDialogs().back().text.find("fifo.lvl\": not a regular file"), std::string::npos)
        << OpenedDialogs().back().text;
}
#endif

TEST_F(CommandsTest, ASaveThatFailsIsShownToTheUser)
{
    Tile2 = { Block(120, 40, 3) };
    QueueFileDialogPath("/proc/no_such_level.lvl");
    Command(40014);
    ASSERT_FALSE(OpenedDialogs().empty());
    EXPECT_EQ(OpenedDialogs().back().kind, "message");
    EXPECT_NE(OpenedDialogs().back().text.find("no_such_level.lvl"), std::string::npos);
    EXPECT_EQ(ReportOwner, nullptr);
}

TEST_F(CommandsTest, PlayAnimationNeedsLoadAnimationFirst)
{
    Command(40028);
    EXPECT_FALSE(PlayAnim);

    QueueFileDialogCancel();
    Command(40025);   // Load Object, cancelled
    EXPECT_TRUE(tileFile);
    EXPECT_FALSE(loadAnim);
    Command(40028);
    EXPECT_FALSE(PlayAnim);

    QueueFileDialogCancel();
    Command(40027);   // Load Animation, cancelled: Play is accepted all the same
    EXPECT_TRUE(loadAnim);
    EXPECT_FALSE(mapfile);
    Command(40028);
    EXPECT_TRUE(PlayAnim);
    Game_Main(hWnd);  // no frames: nothing breaks
    EXPECT_EQ(loop, 0);

    Command(40012);   // Open leaves loadAnim as it is
    EXPECT_TRUE(loadAnim);
}

TEST_F(CommandsTest, LoadObjectAndLoadAnimationReadTheChosenFiles)
{
    QueueFileDialogPath("examples/demo.til");
    Command(40025);
    EXPECT_FALSE(TilePick2.empty());
    EXPECT_EQ(ObjectWidth, 32);

    QueueFileDialogPath("examples/demo.anm");
    Command(40027);
    EXPECT_FALSE(Animation2.empty());
    // Nothing shown for good files: the two file dialogs and no message.
    ASSERT_EQ(OpenedDialogs().size(), 2u);
    EXPECT_NE(OpenedDialogs()[0].kind, "message");
    EXPECT_NE(OpenedDialogs()[1].kind, "message");
}

// An image that a chosen level or tile set names but that cannot be loaded
// is shown to the user; the file that named it is still read, and a level
// opened that way replaces the one before it.
TEST_F(CommandsTest, AnImageThatCannotBeLoadedIsShownAndTheFileStillReads)
{
    {
        std::ofstream(Path("gone.lvl"), std::ios::binary) << Path("gone.bmp") << " examples/demo_tiles_mask.bmp\r\n"
                                                          << "120 40 3 0 32 32\r\n";
        std::ofstream(Path("gone.til")) << Path("gone.bmp") << " examples/demo_tiles_mask.bmp o 2 624 36 32 32 1";
    }
    const std::string shown = "Cannot load image \"" + Path("gone.bmp") + "\": named in level \"" + Path("gone.lvl") +
                              "\", no such file";
    Tile2 = { Block(200, 100, 1), Block(300, 100, 2) };

    QueueFileDialogPath(Path("gone.lvl"));
    Command(40012);
    ASSERT_EQ(OpenedDialogs().size(), 2u);
    EXPECT_EQ(OpenedDialogs()[1].kind, "message");
    EXPECT_EQ(OpenedDialogs()[1].text, shown);
    ASSERT_EQ(Tile2.size(), 1u);
    EXPECT_EQ(Tile2[0].x, 120);

    QueueFileDialogPath(Path("gone.til"));
    Command(40025);
    ASSERT_EQ(OpenedDialogs().size(), 4u);
    EXPECT_EQ(OpenedDialogs()[3].kind, "message");
    EXPECT_EQ(OpenedDialogs()[3].text, "Cannot load image \"" + Path("gone.bmp") + "\": named in tile set \"" +
                                          Path("gone.til") + "\", no such file");
    EXPECT_EQ(TilePick2.size(), 3u);
    EXPECT_EQ(ReportOwner, nullptr);
}

//
// The About dialog
//

TEST_F(CommandsTest, TheAboutDialogEndsFourWays)
{
    auto about = [this] { Command(40017); };
    struct Case { const char* how; void (*queue)(); } cases[] = {
        { "OK", [] { QueueDialogBoxCommand(IDOK); } },
        { "Cancel", [] { QueueDialogBoxCommand(IDCANCEL); } },
        { "Escape", [] { QueueDialogBoxEscape(); } },
        { "close box", [] { QueueDialogBoxCloseBox(); } },
    };
    Tile2 = { Block(200, 100, 1) };
    for (const Case& c : cases) {
        ClearDialogSeam();
        c.queue();
        about();
        ASSERT_EQ(OpenedDialogs().size(), 1u) << c.how;
        EXPECT_EQ(OpenedDialogs()[0].text, "ABOUT LEVEL EDIT") << c.how;
        EXPECT_EQ(Tile2.size(), 1u) << c.how;
    }
}

TEST_F(CommandsTest, TheAboutDialogIsLaidOutFromItsTemplate)
{
    QueueDialogBoxCommand(IDOK);
    Command(40017);
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    const DialogRecord& d = OpenedDialogs()[0];
    ASSERT_GT(d.unitX, 0);
    // Dialog units to pixels, rounded as MapDialogRect does.
    auto px = [&](int u) { return (u * d.unitX + 2) / 4; };
    auto py = [&](int u) { return (u * d.unitY + 4) / 8; };
    EXPECT_EQ(d.dialogWidth, px(239));
    EXPECT_EQ(d.dialogHeight, py(66));

    struct Expect { const char* cls; const char* text; int x, y, w, h; bool isDefault, focus, centred; } want[] = {
        { "QPushButton", "OK", 174, 18, 50, 14, true, true, false },
        { "QPushButton", "Cancel", 174, 35, 50, 14, false, false, false },
        { "QGroupBox", "About this program...", 7, 7, 225, 52, false, false, false },
        { "QLabel", "This is for creating 2D game levels", 16, 18, 144, 33, false, false, true },
    };
    for (const Expect& e : want) {
        bool found = false;
        for (const auto& c : d.controls) {
            if (c.className != e.cls || c.text != e.text)
                continue;
            found = true;
            EXPECT_EQ(c.x, px(e.x)) << e.text;
            EXPECT_EQ(c.y, py(e.y)) << e.text;
            EXPECT_EQ(c.width, px(e.w)) << e.text;
            EXPECT_EQ(c.height, py(e.h)) << e.text;
            EXPECT_EQ(c.isDefault, e.isDefault) << e.text;
            EXPECT_EQ(c.hasFocus, e.focus) << e.text;
            EXPECT_EQ(c.centred, e.centred) << e.text;
        }
        EXPECT_TRUE(found) << e.text;
    }
}

// As on Windows: the group box's title lies on its frame line, which runs
// clear above the text inside it; the dialog keeps its size, offers no
// minimise or maximise, and opens centred on the editor.
TEST_F(CommandsTest, TheAboutDialogIsAModalFrameCentredOnTheEditor)
{
    QueueDialogBoxCommand(IDOK);
    Command(40017);
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    const DialogRecord& d = OpenedDialogs()[0];

    const DialogRecord::Control* group = nullptr;
    const DialogRecord::Control* text = nullptr;
    for (const auto& c : d.controls) {
        if (c.className == "QGroupBox") group = &c;
        if (c.className == "QLabel") text = &c;
    }
    ASSERT_TRUE(group && text);
    const int frameLine = group->y + group->frameTop;
    EXPECT_GT(group->frameTop, 0);
    EXPECT_LT(group->frameTop, d.unitY);                  // the title's middle, on the line
    EXPECT_GE(text->y - frameLine, d.unitY / 2) << "text " << text->y << ", frame line " << frameLine;

    EXPECT_FALSE(d.resizable);
    EXPECT_FALSE(d.minimisable);
    EXPECT_FALSE(d.maximisable);
    EXPECT_NEAR(d.dialogX + d.dialogWidth / 2, d.ownerX + d.ownerWidth / 2, 1);
    EXPECT_NEAR(d.dialogY + d.dialogHeight / 2, d.ownerY + d.ownerHeight / 2, 1);
}

TEST_F(CommandsTest, AboutDlgProcAnswers)
{
    HWND fake = reinterpret_cast<HWND>(&fake);
    EXPECT_EQ(AboutDlgProc(fake, WM_INITDIALOG, 0, 0), TRUE);
    EXPECT_EQ(AboutDlgProc(fake, WM_PAINT, 0, 0), FALSE);
    EXPECT_EQ(AboutDlgProc(fake, WM_COMMAND, MAKEWPARAM(7, 0), 0), FALSE);
}

//
// Keys and mouse
//

TEST_F(CommandsTest, KeysQuitClearAndDrop)
{
    Tile2 = { Block(200, 100, 1), Block(300, 100, 2) };
    ObjSelToPlace = true;
    EditObjSel = true;
    CursorObjtype = 1;
    LeftButtonDown = true;

    EXPECT_EQ(Key('X'), 0);          // any other key does nothing
    EXPECT_EQ(Tile2.size(), 2u);

    EXPECT_EQ(Key('C'), 0);          // Ctrl+C and Shift+C carry the same code
    EXPECT_TRUE(Tile2.empty());
    EXPECT_TRUE(ObjSelToPlace);      // the held piece stays held

    EXPECT_EQ(Key(VK_ESCAPE), 0);
    EXPECT_FALSE(ObjSelToPlace);
    EXPECT_FALSE(LeftButtonDown);
    EXPECT_TRUE(OffCanves);

    EXPECT_EQ(Key('Q'), 0);          // Shift+Q too: quits without asking
    EXPECT_FALSE(IsWindow(hWnd));
}

// Q, C and Open discard the level without asking; a level changed since it
// was saved or opened is first kept in the recovery folder, as Save writes
// it, and the last 20 copies are kept.  A copy that cannot be written never
// stops the quit.
TEST_F(CommandsTest, AChangedLevelIsKeptBeforeItIsDiscarded)
{
#ifdef _WIN32
    const char* const variable = "LOCALAPPDATA";
#else
    const char* const variable = "XDG_STATE_HOME";
#endif
    const fs::path state = dir / "state";
    const char* const before = std::getenv(variable);
    const std::string saved = before ? before : "";
    setenv(variable, state.string().c_str(), 1);
    const fs::path folder = state / "leveledit";
    ASSERT_EQ(RecoveryFolder(), folder.string());
    auto copies = [&] {
        std::vector<fs::path> found;
        std::error_code error;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            found.push_back(it->path());
        std::sort(found.begin(), found.end());
        return found;
    };
    // A drag of the block at (200, 100) by 50 pixels: a change.
    auto drag = [&] {
        TheWindowProc(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(210, 110));
        TheWindowProc(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        TheWindowProc(hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 110));
        Game_Main(hWnd);
        TheWindowProc(hWnd, WM_LBUTTONUP, 0, 0);
    };
    std::strcpy(tiles, "t.bmp");
    std::strcpy(mask, "m.bmp");

    // Unchanged: C keeps nothing.
    Tile2 = { Block(200, 100, 1) };
    Key('C');
    EXPECT_TRUE(copies().empty());

    // Changed, then cleared with C: the copy is what Save writes.
    Tile2 = { Block(200, 100, 1), Block(400, 100, 2) };
    drag();
    ASSERT_TRUE(LevelChanged);
    QueueFileDialogPath(Path("saved.lvl"));
    {
        // Save, to compare; then change it again so that C keeps a copy.
        Command(40014);
        EXPECT_FALSE(LevelChanged) << "saving clears the change";
        Key('C');
        EXPECT_TRUE(copies().empty()) << "a saved level needs no copy";
    }
    Tile2 = { Block(200, 100, 1), Block(400, 100, 2) };
    drag();
    const std::vector<Sprite> changed = Tile2;
    Key('C');
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_TRUE(Tile2.empty());
    Tile2 = changed;
    const std::string expected = (dir / "expected.lvl").string();
    ASSERT_EQ(WriteLevelFile(expected.c_str()), "");
    EXPECT_EQ(Read(copies()[0].string()), Read(expected));
    EXPECT_EQ(copies()[0].filename().string().rfind("level-", 0), 0u) << copies()[0];
    EXPECT_FALSE(LevelChanged) << "the cleared level holds nothing to lose";

    // Opening another level keeps the changed one first.
    std::ofstream(Path("other.lvl"), std::ios::binary) << " \r\n1 2 3 4 5 6\r\n";
    Tile2 = { Block(200, 100, 1) };
    drag();
    QueueFileDialogPath(Path("other.lvl"));
    Command(40012);
    EXPECT_EQ(copies().size(), 2u);
    EXPECT_FALSE(LevelChanged) << "a level just opened is unchanged";

    // Many older copies: Q keeps only the last 20, the new one among them.
    for (int i = 0; i < 25; ++i) {
        const fs::path old = folder / ("level-2000-01-01_00-00-" + std::to_string(10 + i) + ".lvl");
        std::ofstream(old) << " \r\n";
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(100 - i));
    }
    std::ofstream(folder / "notes.txt") << "not a copy";
    Tile2 = { Block(200, 100, 1) };
    drag();
    Key('Q');
    EXPECT_FALSE(IsWindow(hWnd));
    std::vector<fs::path> kept = copies();
    EXPECT_EQ(kept.size(), 21u) << "20 copies and the other file";
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder / "level-2000-01-01_00-00-16.lvl")) << "the oldest went";
    EXPECT_TRUE(fs::exists(folder / "level-2000-01-01_00-00-34.lvl"));

    // A folder that cannot be made: the copy goes to the temporary folder;
    // when that fails too, the caller is told why, and the quit goes on.
    std::ofstream(dir / "file") << "x";
    setenv(variable, (dir / "file").string().c_str(), 1);
#ifndef _WIN32
    const char* const temporary = std::getenv("TMPDIR");
    const std::string temporaryBefore = temporary ? temporary : "";
    fs::create_directories(dir / "tmp");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    LevelChanged = true;
    const std::string inTemporary = KeepRecoveryCopy();
    EXPECT_EQ(fs::path(inTemporary).parent_path(), dir / "tmp" / "leveledit");
    EXPECT_TRUE(fs::is_regular_file(inTemporary));
    setenv("TMPDIR", (dir / "file").c_str(), 1);
    std::string failure;
    EXPECT_EQ(KeepRecoveryCopy(&failure), "");
    EXPECT_EQ(failure.rfind("The changed level could not be kept: ", 0), 0u) << failure;
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
#endif
    hWnd = StartEditorWindow();
    Tile2 = { Block(200, 100, 1) };
    drag();
    Key('Q');
    EXPECT_FALSE(IsWindow(hWnd));
#ifndef _WIN32
    if (temporary)
        setenv("TMPDIR", temporaryBefore.c_str(), 1);
    else
        unsetenv("TMPDIR");
#endif

    if (before)
        setenv(variable, saved.c_str(), 1);
    else
        unsetenv(variable);
}

// A copy is a new file: a link at the name it would take, even one that
// leads nowhere, is not written through, and the next name is taken.  Its
// images are named by the absolute paths they were read from, so that the
// copy opens from any folder.
TEST_F(CommandsTest, ARecoveryCopyIsANewFileNamingItsImagesAbsolutely)
{
#ifdef _WIN32
    const char* const variable = "LOCALAPPDATA";
#else
    const char* const variable = "XDG_STATE_HOME";
#endif
    const char* const before = std::getenv(variable);
    const std::string saved = before ? before : "";
    setenv(variable, (dir / "state").string().c_str(), 1);
    const fs::path folder = dir / "state" / "leveledit";
    fs::create_directories(folder);
    // Links at this second's name and the next's, in case the second turns.
    for (int ahead = 0; ahead < 2; ++ahead) {
        const std::time_t at = std::time(nullptr) + ahead;
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "level-%Y-%m-%d_%H-%M-%S.lvl", std::localtime(&at));
        std::error_code error;
        fs::create_symlink(dir / ("target" + std::to_string(ahead)), folder / stamp, error);
        if (error)
            GTEST_SKIP() << "no symbolic links here: " << error.message();
    }
    std::strcpy(tiles, "../elsewhere/t.bmp");
    std::strcpy(mask, "m.bmp");
    tilesFrom = (dir / "art" / "t.bmp").string();
    maskFrom.clear();
    Tile2 = { Block(200, 100, 1) };
    LevelChanged = true;
    Key('C');
    EXPECT_FALSE(fs::exists(dir / "target0"));
    EXPECT_FALSE(fs::exists(dir / "target1"));
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!entry.is_symlink())
            copies.push_back(entry.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].stem().string().find("-2"), std::string::npos) << copies[0];
    EXPECT_EQ(Read(copies[0].string()).substr(0, tilesFrom.size() + 8), tilesFrom + " m.bmp\r\n");

    if (before)
        setenv(variable, saved.c_str(), 1);
    else
        unsetenv(variable);
}

// A copy kept is told of once at the next start, in the box after the
// first frame; a copy that cannot be written anywhere is said in a message
// box while the window still shows, and the quit goes on without asking.
TEST_F(CommandsTest, TheUserIsToldOfACopyKeptOrOfOneThatCouldNotBe)
{
#ifdef _WIN32
    const char* const variable = "LOCALAPPDATA";
#else
    const char* const variable = "XDG_STATE_HOME";
    const char* const config = std::getenv("XDG_CONFIG_HOME");
    const std::string configBefore = config ? config : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
#endif
    const char* const before = std::getenv(variable);
    const std::string saved = before ? before : "";
    setenv(variable, (dir / "state").string().c_str(), 1);
    TakeRecoveryNotice();   // none left from an earlier run

    struct Case {
        const char* what;
        int key;   // the key that discards the level
    } cases[] = { { "cleared with C", 'C' }, { "quit with Q", 'Q' } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!IsWindow(hWnd))
            hWnd = StartEditorWindow();
        Tile2 = { Block(200, 100, 1) };
        LevelChanged = true;
        Key(c.key);
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(dir / "state" / "leveledit"))
            copies.push_back(entry.path());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(TakeRecoveryNotice(), "A changed level was kept when the editor last closed: " +
                                            copies[0].string() + ". Open it with File > Open.");
        EXPECT_EQ(TakeRecoveryNotice(), "") << "told once";
        fs::remove_all(dir / "state");
    }

#ifndef _WIN32
    // Neither the state folder nor the temporary folder can be written.
    std::ofstream(dir / "file") << "x";
    setenv(variable, (dir / "file").c_str(), 1);
    const char* const temporary = std::getenv("TMPDIR");
    const std::string temporaryBefore = temporary ? temporary : "";
    setenv("TMPDIR", (dir / "file").c_str(), 1);
    hWnd = StartEditorWindow();
    Tile2 = { Block(200, 100, 1) };
    LevelChanged = true;
    const size_t shown = OpenedDialogs().size();
    Key('Q');
    EXPECT_FALSE(IsWindow(hWnd)) << "the quit goes on";
    ASSERT_EQ(OpenedDialogs().size(), shown + 1);
    EXPECT_EQ(OpenedDialogs().back().kind, "message");
    EXPECT_EQ(OpenedDialogs().back().owner, hWnd) << "shown over the window, before it closed";
    EXPECT_EQ(OpenedDialogs().back().text.rfind("The changed level could not be kept: ", 0), 0u)
        << OpenedDialogs().back().text;
    EXPECT_EQ(TakeRecoveryNotice(), "");
    if (temporary)
        setenv("TMPDIR", temporaryBefore.c_str(), 1);
    else
        unsetenv("TMPDIR");
    if (config)
        setenv("XDG_CONFIG_HOME", configBefore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
#endif
    if (before)
        setenv(variable, saved.c_str(), 1);
    else
        unsetenv(variable);
}

#ifndef _WIN32
// Windows' common dialog, given no folder, starts where the user last chose
// a file, and remembers it across runs; the Linux dialogs do the same, with
// the folder kept in the user's settings file.
TEST_F(CommandsTest, TheFileDialogsStartWhereAFileWasLastChosen)
{
    const char* const before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const std::string here = fs::current_path().string();
    fs::create_directories(dir / "tiles");
    std::ofstream(dir / "tiles" / "set.til") << " ";

    // The tile set and animation dialogs (the level dialogs have a rule of
    // their own).  Nothing chosen yet: the working folder.
    QueueFileDialogCancel();
    Command(40025);
    ASSERT_EQ(OpenedDialogs().size(), 1u);
    EXPECT_EQ(OpenedDialogs()[0].folder, here);

    // A tile set chosen: the next dialog starts in its folder.
    QueueFileDialogPath((dir / "tiles" / "set.til").string());
    Command(40025);
    QueueFileDialogCancel();
    Command(40025);
    ASSERT_GE(OpenedDialogs().size(), 3u);
    EXPECT_EQ(OpenedDialogs().back().folder, (dir / "tiles").string());
    EXPECT_EQ(Read((dir / "config" / "leveledit" / "settings").string()),
              "file-dialog-folder=" + (dir / "tiles").string() + "\n");

    // A cancel changes nothing; a remembered folder that is gone gives the
    // working folder again.
    QueueFileDialogCancel();
    Command(40025);
    EXPECT_EQ(OpenedDialogs().back().folder, (dir / "tiles").string());
    fs::remove_all(dir / "tiles");
    QueueFileDialogCancel();
    Command(40025);
    EXPECT_EQ(OpenedDialogs().back().folder, here);

    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The level dialogs start where a level was last opened or saved, and in
// the user's documents folder while there is none, or it cannot be written:
// never in the folder of a tile set just loaded, such as the installed
// examples, where Save would fail.  (The Linux layer records the folder a
// dialog starts in.)
#ifndef _WIN32
TEST_F(CommandsTest, TheLevelDialogsStartWhereALevelWasLastOpenedOrSaved)
{
    const char* const home = std::getenv("HOME");
    const std::string homeBefore = home ? home : "";
    const char* const config = std::getenv("XDG_CONFIG_HOME");
    const std::string configBefore = config ? config : "";
    fs::create_directories(dir / "home" / "Documents");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    const std::string documents = DocumentsFolder();
    EXPECT_EQ(documents, (dir / "home" / "Documents").string());
    for (const char* folder : { "examples", "levels", "saved" })
        fs::create_directories(dir / folder);
    std::ofstream(dir / "examples" / "demo.til") << " ";
    std::ofstream(dir / "levels" / "a.lvl", std::ios::binary) << " \r\n1 2 3 4 5 6\r\n";

    struct Step {
        const char* what;
        int command;
        std::string chosen;   // "" to cancel the dialog
        std::string expected;   // the folder the dialog starts in
    } steps[] = {
        { "a tile set loaded from the examples", 40025, (dir / "examples" / "demo.til").string(), "" },
        { "Save before any level", 40014, "", documents },
        { "Open before any level", 40012, (dir / "levels" / "a.lvl").string(), documents },
        { "Save after an Open", 40014, (dir / "saved" / "b.lvl").string(), (dir / "levels").string() },
        { "a tile set loaded again", 40025, (dir / "examples" / "demo.til").string(), "" },
        { "Open after a Save", 40012, "", (dir / "saved").string() },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.chosen.empty())
            QueueFileDialogCancel();
        else
            QueueFileDialogPath(step.chosen);
        Command(step.command);
        ASSERT_FALSE(OpenedDialogs().empty());
        if (!step.expected.empty()) {
            EXPECT_EQ(OpenedDialogs().back().folder, step.expected);
        }
    }
    // The folder gone: the documents again.
    fs::remove_all(dir / "saved");
    QueueFileDialogCancel();
    Command(40014);
    EXPECT_EQ(OpenedDialogs().back().folder, documents);

    // Kept for the next run, which starts there too.
    EXPECT_NE(Read((dir / "config" / "leveledit" / "settings").string()).find("level-folder=" + (dir / "saved").string() + "\n"),
              std::string::npos);
    LevelFolder.clear();
    fs::create_directories(dir / "levels");
    QueueFileDialogPath((dir / "levels" / "a.lvl").string());
    Command(40012);
    ResetEditorState();
    hWnd = StartEditorWindow();
    QueueFileDialogCancel();
    Command(40014);
    EXPECT_EQ(OpenedDialogs().back().folder, (dir / "levels").string()) << "the next run";

    if (home)
        setenv("HOME", homeBefore.c_str(), 1);
    if (config)
        setenv("XDG_CONFIG_HOME", configBefore.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif

// A settings file that is no plain small file is ignored: reading it holds
// no command (a FIFO), fills no memory (a link to /dev/zero), and Save still
// writes the level, its folder then kept in a settings file of its own.
TEST_F(CommandsTest, SettingsThatAreNotAPlainSmallFileAreIgnored)
{
    const char* const before = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = before ? before : "";
    const fs::path settings = dir / "config" / "leveledit" / "settings";
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
    };
    const Case cases[] = {
        { "a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); } },
        { "a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); } },
        { "a file of 100 KB",
          [](const fs::path& at) { std::ofstream(at) << "file-dialog-folder=/\n" << std::string(100 << 10, 'x'); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "config");
        fs::create_directories(settings.parent_path());
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        c.make(settings);
        QueueFileDialogCancel();
        Command(40025);
        ASSERT_FALSE(OpenedDialogs().empty());
        EXPECT_EQ(OpenedDialogs().back().folder, fs::current_path().string()) << "no folder read from it";
        Tile2 = { Block(200, 100, 1) };
        LevelChanged = true;
        QueueFileDialogPath(Path("saved.lvl"));
        Command(40014);
        EXPECT_FALSE(LevelChanged);
        EXPECT_EQ(Read(Path("saved.lvl")).substr(0, 2), " \r") << "the level was saved";
        EXPECT_EQ(Read(settings.string()),
                  "file-dialog-folder=" + dir.string() + "\nlevel-folder=" + dir.string() + "\n");
        fs::remove(Path("saved.lvl"));
    }
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}
#endif

TEST_F(CommandsTest, ClearingDuringADragEndsTheDrag)
{
    Tile2 = { Block(200, 100, 1) };
    TheWindowProc(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(210, 110));
    TheWindowProc(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_TRUE(PlacedObjSel);
    Key('C');
    EXPECT_FALSE(PlacedObjSel);
    EXPECT_EQ(ObjectIndex, -1);
    TheWindowProc(hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(260, 150));
    Game_Main(hWnd);                 // reads no block that is gone
    EXPECT_TRUE(Tile2.empty());
}

TEST_F(CommandsTest, ThePressCapturesThePointerAndShowsTheMoveCursor)
{
    TheWindowProc(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    TheWindowProc(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 500));
    EXPECT_EQ(GetCapture(), hWnd);
    EXPECT_EQ(CurrentCursor(), MoveCursor());
    EXPECT_NE(MoveCursor(), nullptr);
    EXPECT_TRUE(LeftButtonDown);
    EXPECT_EQ(iMouseX, 10);          // the press does not read its position

    TheWindowProc(hWnd, WM_RBUTTONDOWN, MK_RBUTTON, 0);
    EXPECT_EQ(GetCapture(), hWnd);   // a right press keeps the capture
    EXPECT_FALSE(LeftButtonDown);

    TheWindowProc(hWnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
