// icons.cpp -- icons and cursors read from .ico and .cur files.
//
// The images are decoded here, in plain C++ (PNG entries by imagecodec):
// the directory and the size the chosen image claims are checked first
// (imagefile.h has the shared helpers), so that a truncated or corrupt file
// gives a null handle and a reason, never a partly filled picture or a huge
// allocation.
#include "platform/raster/imagefile.h"
#include "platform/raster/objects.h"

#include "platform/codecs/imagecodec.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Icons and cursors are small; this bounds both the file and each image.
constexpr long long MAX_ICON_FILE_BYTES = 16ll * 1024 * 1024;
constexpr int MAX_ICON_SIDE = 1024;

struct IconEntry {
    int index;
    int width, height;       // from the directory; 0 there means 256
    int xHot, yHot;          // a cursor's hot spot
    uint32_t bytes, offset;
};

// The entry nearest the size asked for (0 = any), or the largest.
static const IconEntry* PickEntry(const std::vector<IconEntry>& entries, int cx, int cy)
{
    const IconEntry* best = nullptr;
    long long bestScore = 0;
    for (const IconEntry& e : entries) {
        long long distance = (cx > 0 ? std::abs(e.width - cx) : 0) + (cy > 0 ? std::abs(e.height - cy) : 0);
        // Nearer first, then larger.
        long long score = -distance * 1000000 + (long long)e.width * e.height;
        if (!best || score > bestScore) {
            best = &e;
            bestScore = score;
        }
    }
    return best;
}

// Reads the directory of the icon or cursor file in `bytes`: its kind and
// the entries whose data lies within the file.
static bool ReadIconDirectory(const std::string& bytes, bool& cursor, std::vector<IconEntry>& entries,
                              std::string& reason)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const long long size = (long long)bytes.size();
    if (size < 6 || Read16(p) != 0 || (Read16(p + 2) != 1 && Read16(p + 2) != 2))
        return Reject(reason, "not an icon or cursor file");
    cursor = Read16(p + 2) == 2;
    const int count = int(Read16(p + 4));
    if (count == 0 || 6 + 16ll * count > size)
        return Reject(reason, "truncated image directory");

    for (int i = 0; i < count; i++) {
        const unsigned char* d = p + 6 + 16 * i;
        IconEntry e;
        e.index = i;
        e.width = d[0] ? d[0] : 256;
        e.height = d[1] ? d[1] : 256;
        e.xHot = int(Read16(d + 4));
        e.yHot = int(Read16(d + 6));
        e.bytes = Read32(d + 8);
        e.offset = Read32(d + 12);
        if (e.bytes >= 16 && (long long)e.offset + e.bytes <= size)
            entries.push_back(e);
    }
    return true;
}

// Decodes a bitmap entry: a DIB without its file header, whose height counts
// the colour rows and the AND mask's rows together.  Colour rows of 1, 4, 8,
// 24 or 32 bits, bottom row first, then the 1-bit mask rows; a set mask bit
// is transparent.  A 32-bit image that has any alpha keeps its alpha and
// ignores the mask, as Windows draws it.
static bool DecodeIconBitmap(const unsigned char* data, uint32_t bytes, int w, int h, RgbaImage& image,
                             std::string& reason)
{
    const uint32_t header = Read32(data);
    const uint32_t bits = Read16(data + 14);
    if (header < 40 || header > bytes || Read32(data + 16) != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return Reject(reason, "unsupported icon image (" + std::to_string(bits) + " bits a pixel)");
    const uint32_t declared = Read32(data + 32);
    const uint32_t colours = bits <= 8 ? (declared && declared < (1u << bits) ? declared : 1u << bits) : 0;
    const long long stride = ((long long)w * bits + 31) / 32 * 4;
    const long long maskStride = ((long long)w + 31) / 32 * 4;
    const unsigned char* palette = data + header;
    const unsigned char* rows = palette + 4ll * colours;
    const unsigned char* mask = rows + stride * h;
    if (header + 4ll * colours + (stride + maskStride) * h > bytes)
        return Reject(reason, "truncated image data");

    image.width = w;
    image.height = h;
    image.pixels.assign(size_t(w) * size_t(h), 0);
    bool anyAlpha = false;
    for (int y = 0; y < h; y++) {
        const unsigned char* row = rows + stride * (h - 1 - y);
        uint32_t* out = image.pixels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; x++) {
            uint32_t argb;
            if (bits <= 8) {
                const uint32_t index = (row[(long long)x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
                const unsigned char* c = palette + 4 * std::min(index, colours - 1);
                argb = 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
            } else {
                const unsigned char* c = row + (long long)x * (bits / 8);
                const uint32_t alpha = bits == 32 ? c[3] : 0xFFu;
                anyAlpha = anyAlpha || (bits == 32 && alpha != 0);
                argb = alpha << 24 | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
            }
            out[x] = argb;
        }
    }
    if (anyAlpha)
        return true;
    for (int y = 0; y < h; y++) {
        const unsigned char* row = mask + maskStride * (h - 1 - y);
        uint32_t* out = image.pixels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; x++) {
            const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
            out[x] = transparent ? 0 : (out[x] | 0xFF000000u);
        }
    }
    return true;
}

// Decodes the entry's image, a PNG or a bitmap with its mask, once the size
// the image data itself claims is known to be sane.
static bool DecodeIconImage(const std::string& bytes, const IconEntry& entry, RgbaImage& image,
                            std::string& reason)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data()) + entry.offset;
    const bool png = data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    if (png && entry.bytes < 24)
        return Reject(reason, "truncated image data");
    long long claimedW = png ? Read32BigEndian(data + 16) : int32_t(Read32(data + 4));
    long long claimedH = png ? Read32BigEndian(data + 20) : int32_t(Read32(data + 8)) / 2;
    if (claimedW <= 0 || claimedH <= 0 || claimedW > MAX_ICON_SIDE || claimedH > MAX_ICON_SIDE)
        return Reject(reason, "bad icon image size " + SizeText(claimedW, claimedH));

    if (!png)
        return DecodeIconBitmap(data, entry.bytes, int(claimedW), int(claimedH), image, reason);
    std::string why;
    if (!DecodePng(data, entry.bytes, image, why, size_t(MAX_ICON_SIDE) * MAX_ICON_SIDE * 4))
        return Reject(reason, "cannot decode the icon image: " + why);
    return true;
}

HICON LoadIconFile(LPCSTR name, int cx, int cy, std::string& reason)
{
    ImageFile file;
    if (!file.Open(name, reason))
        return nullptr;
    if (file.Size() > MAX_ICON_FILE_BYTES)
        return Fail(reason, "file of " + std::to_string(file.Size()) + " bytes is too large for an icon");
    const std::string bytes = file.Read(file.Size());
    bool cursor = false;
    std::vector<IconEntry> entries;
    if (!ReadIconDirectory(bytes, cursor, entries, reason))
        return nullptr;
    const IconEntry* entry = PickEntry(entries, cx, cy);
    if (!entry)
        return Fail(reason, "truncated image data");
    RgbaImage image;
    if (!DecodeIconImage(bytes, *entry, image, reason))
        return nullptr;

    HICON icon = new HICON__;
    icon->width = image.width;
    icon->height = image.height;
    // A cursor keeps its hot spot in the directory; an icon points with its
    // centre.  Either way the hot spot lies on the image.
    icon->xHotspot = std::clamp(cursor ? entry->xHot : icon->width / 2, 0, icon->width - 1);
    icon->yHotspot = std::clamp(cursor ? entry->yHot : icon->height / 2, 0, icon->height - 1);
    icon->argb.assign(image.pixels.begin(), image.pixels.end());
    return icon;
}

HCURSOR LoadCursorFromFileA(LPCSTR lpFileName)
{
    return static_cast<HCURSOR>(LoadImageA(nullptr, lpFileName, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE));
}

BOOL GetIconShape(HICON hIcon, IconShape* info)
{
    if (!hIcon || !info)
        return FALSE;
    info->width = hIcon->width;
    info->height = hIcon->height;
    info->xHotspot = hIcon->xHotspot;
    info->yHotspot = hIcon->yHotspot;
    return TRUE;
}

BOOL DestroyIcon(HICON hIcon)
{
    if (!hIcon)
        return FALSE;
    if (!hIcon->stock)   // stock icons and cursors are shared and live on
        delete hIcon;
    return TRUE;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    return DestroyIcon(hCursor);
}
