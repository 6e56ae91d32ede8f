// raster.h -- what the files of the raster core share among themselves
// (gdi.cpp, blits.cpp, hugepages.cpp).  Private to platform/raster/.
#pragma once

#include "platform/raster/objects.h"

#include <cstddef>

// hugepages.cpp: whether a block of `bytes` comes straight from the system,
// where whole 2 MB of it may be huge pages.
bool TakesHugePages(size_t bytes);

// gdi.cpp: the bitmap a DC draws on, as it is: it may have no pixels of its
// own (objects.h says when).  Null for no DC or an empty bitmap.
HBITMAP__* Target(HDC hdc);

inline size_t Area(const HBITMAP__* bm)
{
    return size_t(bm->width) * size_t(bm->height);
}

// blits.cpp: before anything draws on `bm`.  A window showing it keeps the
// picture as it was; then `bm` gets pixels of its own, unless `whole` (every
// pixel is about to be overwritten, or the bitmap deleted).
void BeforeDrawing(HBITMAP__* bm, bool whole);
