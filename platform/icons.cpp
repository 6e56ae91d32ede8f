// icons.cpp -- icons and cursors read from .ico and .cur files.
//
// Qt decodes the images; before it does, the file's directory and the size
// the chosen image claims are checked here (imagefile.h has the shared
// helpers), so that a truncated or corrupt file gives a null handle and a
// reason, never a partly filled picture or a huge allocation.
#include "platform/imagefile.h"
#include "platform/objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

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
static bool ReadIconDirectory(const QByteArray& bytes, bool& cursor, std::vector<IconEntry>& entries)
{
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const long long size = bytes.size();
    if (size < 6 || Read16(p) != 0 || (Read16(p + 2) != 1 && Read16(p + 2) != 2))
        return Reject("not an icon or cursor file");
    cursor = Read16(p + 2) == 2;
    const int count = int(Read16(p + 4));
    if (count == 0 || 6 + 16ll * count > size)
        return Reject("truncated image directory");

    for (int i = 0; i < count; i++) {
        const uchar* d = p + 6 + 16 * i;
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

// Decodes the entry's image, a PNG or a bitmap with its mask, once the size
// the image data itself claims is known to be sane.  A null image when Qt
// cannot decode it.
static bool DecodeIconImage(QByteArray& bytes, const IconEntry& entry, QImage& image)
{
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData()) + entry.offset;
    const bool png = data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    if (png && entry.bytes < 24)
        return Reject("truncated image data");
    long long claimedW = png ? Read32BigEndian(data + 16) : int32_t(Read32(data + 4));
    long long claimedH = png ? Read32BigEndian(data + 20) : int32_t(Read32(data + 8)) / 2;
    if (claimedW <= 0 || claimedH <= 0 || claimedW > MAX_ICON_SIDE || claimedH > MAX_ICON_SIDE)
        return Reject("bad icon image size " + SizeText(claimedW, claimedH));

    if (png) {
        // The format is fixed: without that, Qt loads every image-format
        // plugin installed (and the libraries behind them) to ask whether
        // one would rather read the data, which is slow at start-up.
        QByteArray pngBytes = bytes.mid(entry.offset, entry.bytes);
        QBuffer buffer(&pngBytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    } else {
        // Qt's icon reader decodes the image and its AND mask; it reads
        // cursor files as well, and takes the entries in directory order.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        reader.setAutoDetectImageFormat(false);   // the icon plugin alone, as above
        if (reader.jumpToImage(entry.index))
            image = reader.read();
    }
    return true;
}

HICON LoadIconFile(LPCSTR name, int cx, int cy)
{
    ImageFile file;
    if (!file.Open(name))
        return nullptr;
    if (file.Size() > MAX_ICON_FILE_BYTES)
        return Fail("file of " + std::to_string(file.Size()) + " bytes is too large for an icon");
    const std::string read = file.Read(file.Size());
    QByteArray bytes(read.data(), qsizetype(read.size()));
    bool cursor = false;
    std::vector<IconEntry> entries;
    if (!ReadIconDirectory(bytes, cursor, entries))
        return nullptr;
    const IconEntry* entry = PickEntry(entries, cx, cy);
    if (!entry)
        return Fail("truncated image data");
    QImage image;
    if (!DecodeIconImage(bytes, *entry, image))
        return nullptr;
    if (image.isNull())
        return Fail("cannot decode the icon image");
    image.convertTo(QImage::Format_ARGB32);
    if (image.isNull())
        return Fail("out of memory");

    HICON icon = new HICON__;
    icon->width = image.width();
    icon->height = image.height();
    // A cursor keeps its hot spot in the directory; an icon points with its
    // centre.  Either way the hot spot lies on the image.
    icon->xHotspot = std::clamp(cursor ? entry->xHot : icon->width / 2, 0, icon->width - 1);
    icon->yHotspot = std::clamp(cursor ? entry->yHot : icon->height / 2, 0, icon->height - 1);
    icon->argb.resize(size_t(icon->width) * icon->height);
    for (int y = 0; y < icon->height; y++) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        std::copy(src, src + icon->width, icon->argb.begin() + ptrdiff_t(y) * icon->width);
    }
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
