/*
 * Resets the editor's globals between tests, and copies, restores, compares and alters them. Each
 * pairs a global with its name and the snapshot member for it, and hands all three to a visitor;
 * the snapshot's other methods are walks through that list with different visitors, or build on
 * such a walk. The overloads of Take, Put, Same and Change choose the treatment by type at compile
 * time. A snapshot is a full copy except for surfaces, of which only context and size are kept.
 */
#include "support/editor_state.h"

#include <cstdint>
#include <cstring>

// The null is set before any run-time initialiser, so one in another source file can assign the
// hook without being overwritten later.
void (*CloseEditorWindowHook)() = nullptr;

void ResetEditorState()
{
    // Closing comes before the start values, so whatever the closing window or its last messages
    // write to the globals is overwritten.
    if (CloseEditorWindowHook)
        CloseEditorWindowHook();
    SetStartValues();
}

bool SameSprite(const Sprite& a, const Sprite& b)
{
    // Compared field by field, so padding bytes cannot make equal records differ. A field added to
    // Sprite has to be added here too, or a change in it goes unnoticed.
    return a.x == b.x && a.y == b.y && a.xv == b.xv && a.yv == b.yv && a.width == b.width &&
           a.height == b.height && a.colwidth == b.colwidth && a.colheight == b.colheight &&
           a.col_x_offset == b.col_x_offset && a.col_y_offset == b.col_y_offset &&
           std::memcmp(a.color, b.color, sizeof a.color) == 0 && a.type == b.type && a.alive == b.alive &&
           a.PowerUpType == b.PowerUpType && a.timer == b.timer && a.p.x == b.p.x && a.p.y == b.p.y;
}

bool SameList(const std::vector<Sprite>& a, const std::vector<Sprite>& b)
{
    // Equal sizes keep b[i] in range below. Order counts: the same sprites in another order are a
    // different list.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameSprite(a[i], b[i]))
            return false;
    return true;
}

//
// How each kind of variable is taken, put back and compared
//

namespace {

template <class T>
void Take(T& kept, const T& variable) { kept = variable; }
// All 255 bytes are kept, so a difference after the terminating zero counts as well.
void Take(std::array<char, 255>& kept, const char (&variable)[255]) { std::memcpy(kept.data(), variable, 255); }
void Take(SurfaceLook& kept, const BitMapObject& s) { kept = SurfaceLook(s); }

template <class T>
void Put(T& variable, const T& kept) { variable = kept; }
void Put(char (&variable)[255], const std::array<char, 255>& kept) { std::memcpy(variable, kept.data(), 255); }
void Put(BitMapObject& s, const SurfaceLook& kept)
{
    // A surface that held a context at the snapshot is not rebuilt, so it may still differ after
    // Restore.
    if (!kept.dc && HDC(s))
        s.Destroy();
}

template <class T>
bool Same(const T& a, const T& b) { return a == b; }
// On an equal match a plain function is preferred to the template, so sprites, sprite lists and
// rectangles come to these overloads instead of ==.
bool Same(const Sprite& a, const Sprite& b) { return SameSprite(a, b); }
bool Same(const std::vector<Sprite>& a, const std::vector<Sprite>& b) { return SameList(a, b); }
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A value other than the start value (and other than the value before).
void Change(int& v) { v = v == 4321 ? 4322 : 4321; }
// These take non-const references, so nothing converts: a variable of a new type, say short, fails
// to compile until it has its own overload.
void Change(bool& v) { v = !v; }
void Change(Sprite& v) { v.x = short(v.x + 1); v.timer = short(v.timer + 1); }
void Change(std::vector<Sprite>& v) { v.push_back(Sprite{}); }
void Change(RECT& v) { v.right += 1; }
// Only the first character changes: "abc" becomes "zbc", and "ybc" on a second call.
void Change(char (&v)[255]) { v[0] = v[0] == 'z' ? 'y' : 'z'; }
void Change(std::string& v) { v += "+"; }
void Change(std::vector<std::string>& v) { v.push_back("+"); }
// The old width is read before Create runs, so repeated calls keep changing the size: from width 0
// to 2, then to 4.
void Change(BitMapObject& s) { s.Create(nullptr, s.GetWidth() + 2, 2); }
// Null becomes the address 16. It is a made-up handle, fit only for comparing, so a reset or
// Restore must follow before anything uses it.
template <class Handle>
void Change(Handle*& h) { h = reinterpret_cast<Handle*>(reinterpret_cast<uintptr_t>(h) + 16); }

}  // namespace

// The one list of the state the tests keep: each variable of model/Main.h
// with its name and the member of the snapshot that holds its value.  A test holds this
// list against the declarations of model/Main.h, so a variable added there
// and missed here fails it.
template <class Visit>
void EditorSnapshot::Each(Visit visit)
{
    // The order of these lines is the order of Names() and of the differences reported.
    visit("Tile2", ::Tile2, &EditorSnapshot::tile2);
    visit("TilePick2", ::TilePick2, &EditorSnapshot::tilePick2);
    visit("EditTiles", ::EditTiles, &EditorSnapshot::editTiles);
    visit("Animation2", ::Animation2, &EditorSnapshot::animation2);

    visit("Tile", ::Tile, &EditorSnapshot::tile);
    visit("TilePick", ::TilePick, &EditorSnapshot::tilePick);
    visit("EditTilePick", ::EditTilePick, &EditorSnapshot::editTilePick);
    visit("Animation", ::Animation, &EditorSnapshot::animation);
    visit("CanvesArea", ::CanvesArea, &EditorSnapshot::canvesArea);

    visit("bmoBlock", ::bmoBlock, &EditorSnapshot::bmoBlock_);
    visit("bmoMask", ::bmoMask, &EditorSnapshot::bmoMask_);
    visit("bmoBlock2", ::bmoBlock2, &EditorSnapshot::bmoBlock2_);
    visit("bmoMask2", ::bmoMask2, &EditorSnapshot::bmoMask2_);
    visit("bmoArea", ::bmoArea, &EditorSnapshot::bmoArea_);
    visit("bmoAreaMask", ::bmoAreaMask, &EditorSnapshot::bmoAreaMask_);
    visit("bmoEdit", ::bmoEdit, &EditorSnapshot::bmoEdit_);
    visit("bmoEditMask", ::bmoEditMask, &EditorSnapshot::bmoEditMask_);
    visit("bmoObjSet", ::bmoObjSet, &EditorSnapshot::bmoObjSet_);
    visit("bmoObjSetMask", ::bmoObjSetMask, &EditorSnapshot::bmoObjSetMask_);
    visit("bmoSpBlock", ::bmoSpBlock, &EditorSnapshot::bmoSpBlock_);
    visit("bmoSpBlockMask", ::bmoSpBlockMask, &EditorSnapshot::bmoSpBlockMask_);
    visit("bmoAnim", ::bmoAnim, &EditorSnapshot::bmoAnim_);
    visit("bmoAnimMask", ::bmoAnimMask, &EditorSnapshot::bmoAnimMask_);
    visit("bmoMap", ::bmoMap, &EditorSnapshot::bmoMap_);

    visit("WindowX", ::WindowX, &EditorSnapshot::windowX);
    visit("WindowY", ::WindowY, &EditorSnapshot::windowY);
    // The leading :: is needed: rcTemp, menu and LevelFolder, among others, also name snapshot
    // members, which would hide the globals here.
    visit("rcTemp", ::rcTemp, &EditorSnapshot::rcTemp);
    visit("menu", ::menu, &EditorSnapshot::menu);

    visit("mapfile", ::mapfile, &EditorSnapshot::mapfile);
    visit("loadAnim", ::loadAnim, &EditorSnapshot::loadAnim);
    visit("tileFile", ::tileFile, &EditorSnapshot::tileFile);

    visit("loop", ::loop, &EditorSnapshot::loop);
    visit("repeat", ::repeat, &EditorSnapshot::repeat);
    visit("PlayAnim", ::PlayAnim, &EditorSnapshot::playAnim);

    visit("iMouseX", ::iMouseX, &EditorSnapshot::iMouseX);
    visit("iMouseY", ::iMouseY, &EditorSnapshot::iMouseY);
    visit("ObjectIndex", ::ObjectIndex, &EditorSnapshot::objectIndex);
    visit("ObjectCenterX", ::ObjectCenterX, &EditorSnapshot::objectCenterX);
    visit("ObjectCenterY", ::ObjectCenterY, &EditorSnapshot::objectCenterY);
    visit("ObjectWidth", ::ObjectWidth, &EditorSnapshot::objectWidth);
    visit("ObjectHeight", ::ObjectHeight, &EditorSnapshot::objectHeight);
    visit("CursorObjtype", ::CursorObjtype, &EditorSnapshot::cursorObjtype);
    visit("ObjSetSel", ::ObjSetSel, &EditorSnapshot::objSetSel);
    visit("ObjSelToPlace", ::ObjSelToPlace, &EditorSnapshot::objSelToPlace);
    visit("LeftButtonDown", ::LeftButtonDown, &EditorSnapshot::leftButtonDown);
    visit("PlacedObjSel", ::PlacedObjSel, &EditorSnapshot::placedObjSel);
    visit("OffCanves", ::OffCanves, &EditorSnapshot::offCanves);
    visit("EditObjSel", ::EditObjSel, &EditorSnapshot::editObjSel);

    visit("LevelChanged", ::LevelChanged, &EditorSnapshot::levelChanged);

    visit("tiles", ::tiles, &EditorSnapshot::tiles);
    visit("mask", ::mask, &EditorSnapshot::mask);
    visit("obj", ::obj, &EditorSnapshot::obj);
    visit("tilesFrom", ::tilesFrom, &EditorSnapshot::tilesFrom);
    visit("maskFrom", ::maskFrom, &EditorSnapshot::maskFrom);
    visit("LevelFolder", ::LevelFolder, &EditorSnapshot::LevelFolder);

    visit("ReportOwner", ::ReportOwner, &EditorSnapshot::reportOwner);
    visit("HoldReports", ::HoldReports, &EditorSnapshot::holdReports);
    visit("HeldReports", ::HeldReports, &EditorSnapshot::heldReports);
}

static bool IsReport(const std::string& name)
{
    // Matched by text against the names given in Each, so a rename there must be repeated here or
    // the report enters the default comparison.
    return name == "ReportOwner" || name == "HoldReports" || name == "HeldReports";
}

EditorSnapshot::EditorSnapshot()
{
    // Taking the variable as auto& keeps a char array an array instead of a pointer, which the
    // 255-byte overloads need.
    Each([this](const char*, auto& variable, auto member) { Take(this->*member, variable); });
}

void EditorSnapshot::Restore() const
{
    Each([this](const char*, auto& variable, auto member) { Put(variable, this->*member); });
}

std::vector<std::string> EditorSnapshot::DifferencesFrom(const EditorSnapshot& o, bool withReport) const
{
    std::vector<std::string> names;
    // Both sides are snapshots and the live global is ignored; to check the present state, take a
    // new snapshot first.
    Each([&](const char* name, auto&, auto member) {
        if ((withReport || !IsReport(name)) && !Same(this->*member, o.*member))
            names.push_back(name);
    });
    return names;
}

std::string EditorSnapshot::DifferenceFrom(const EditorSnapshot& o, bool withReport) const
{
    const std::vector<std::string> names = DifferencesFrom(o, withReport);
    return names.empty() ? "" : names.front();
}

std::vector<std::string> EditorSnapshot::Names()
{
    std::vector<std::string> names;
    Each([&](const char* name, auto&, auto) { names.push_back(name); });
    return names;
}

void EditorSnapshot::ChangeEveryVariable()
{
    Each([](const char*, auto& variable, auto) { Change(variable); });
}
