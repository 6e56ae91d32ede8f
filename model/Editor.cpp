// Editor.cpp -- operations on the editor state as a whole.
#include "model/Main.h"

void resetValues()
{
    OffCanves = true;
    ObjSelToPlace = false;
    LeftButtonDown = false;
    CursorObjtype = 0;
    ObjectIndex = -1;
    PlacedObjSel = false;
    EditObjSel = false;
}

void ClearMap()
{
    Tile2.clear();
}
