// images.cpp -- bitmaps, icons and cursors read from files.
//
// Qt decodes the pixels.  Before it does, the file's own header is checked
// here: Qt's readers accept a truncated file and return a partly filled
// picture, and would allocate whatever size a corrupt header claims.  A file
// that fails a check gives a null handle and a reason (LastImageLoadError).
#include "platform/objects.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static std::string lastImageError;

LPCSTR LastImageLoadError()
{
    return lastImageError.c_str();
}

// Records why a load failed.  Reject suits the checks, Fail the loaders,
// which hand back a null handle.
static bool Reject(const std::string& why)
{
    lastImageError = why;
    return false;
}
static std::nullptr_t Fail(const std::string& why)
{
    Reject(why);
    return nullptr;
}

static uint32_t Read16(const uchar* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
static uint32_t Read32(const uchar* p) { return Read16(p) | Read16(p + 2) << 16; }
static uint32_t Read32BigEndian(const uchar* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The name as a path here: Windows takes '\' as a separator too, and level
// files written there name their images that way.  The other bytes stay as
// they are: a name need not be valid text to name a file (a level written
// on Windows may hold a Latin-1 name), and a conversion to text would lose it.
static std::string PathOf(LPCSTR name)
{
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Opens a regular file for reading, or says why it cannot.
static bool OpenImageFile(LPCSTR name, QFile& file)
{
    const std::string path = PathOf(name);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return Reject("no such file");
    if (!S_ISREG(info.st_mode))
        return Reject(S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Reject(std::string("cannot open: ") + std::strerror(errno));
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return Reject("cannot open: " + file.errorString().toStdString());
    }
    return true;
}

static std::string SizeText(long long w, long long h)
{
    return std::to_string(w) + " x " + std::to_string(h);
}

//
// Bitmaps
//

enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// Walks a run-length stream and tells whether it is whole: it must reach an
// end-of-bitmap code, or end-of-line codes for every row, inside the data.
static bool RunLengthDataIsWhole(const QByteArray& data, long long height, bool rle4)
{
    const uchar* p = reinterpret_cast<const uchar*>(data.constData());
    const long long n = data.size();
    long long i = 0, y = 0;
    while (i + 2 <= n) {
        uint32_t count = p[i], code = p[i + 1];
        i += 2;
        if (count > 0)
            continue;                   // a run of one value
        if (code == 0) {                // end of line
            if (++y >= height)
                return true;
        } else if (code == 1) {         // end of bitmap
            return true;
        } else if (code == 2) {         // move right and down
            if (i + 2 > n)
                return false;
            y += p[i + 1];
            i += 2;
            if (y >= height)
                return true;
        } else {                        // `code` literal pixels, padded to 16 bits
            long long bytes = rle4 ? (code + 1) / 2 : code;
            i += (bytes + 1) & ~1ll;
        }
    }
    return false;
}

// Checks the headers of an open BMP file against its length.
static bool CheckBmpHeader(QFile& file)
{
    const long long fileSize = file.size();
    QByteArray head = file.read(14 + 40);
    const uchar* h = reinterpret_cast<const uchar*>(head.constData());
    if (head.size() < 14 + 12 || h[0] != 'B' || h[1] != 'M')
        return Reject("not a BMP file");

    const uint32_t offBits = Read32(h + 10);
    const uint32_t infoSize = Read32(h + 14);
    long long width, height;
    uint32_t bits, compression = BI_RGB;
    if (infoSize == 12) {               // OS/2 core header
        width = Read16(h + 18);
        height = Read16(h + 20);
        bits = Read16(h + 24);
    } else if (infoSize >= 40 && infoSize <= 124 && head.size() >= 14 + 40) {
        width = int32_t(Read32(h + 18));
        height = int32_t(Read32(h + 22));
        bits = Read16(h + 28);
        compression = Read32(h + 30);
    } else {
        return Reject("unsupported BMP header of " + std::to_string(infoSize) + " bytes");
    }

    const bool topDown = height < 0;
    height = std::llabs(height);
    if (width <= 0 || height == 0)
        return Reject("bad image size " + SizeText(width, height));
    if (width * height > MAX_BITMAP_PIXELS)
        return Reject("image of " + SizeText(width, height) + " pixels is too large");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Reject("unsupported depth of " + std::to_string(bits) + " bits per pixel");

    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    const bool fits = compression == BI_RGB || (compression == BI_RLE8 && bits == 8) ||
                      (compression == BI_RLE4 && bits == 4) ||
                      (compression == BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!fits || (rle && topDown))
        return Reject("unsupported compression " + std::to_string(compression) + " at " +
                    std::to_string(bits) + " bits per pixel");
    if (offBits < 14 + infoSize || offBits >= fileSize)
        return Reject("pixel data offset " + std::to_string(offBits) + " lies outside the file");

    if (rle) {
        if (!file.seek(offBits))
            return Reject("cannot read: " + file.errorString().toStdString());
        if (!RunLengthDataIsWhole(file.readAll(), height, compression == BI_RLE4))
            return Reject("truncated run-length data");
    } else {
        const long long stride = (width * bits + 31) / 32 * 4;
        if (offBits + stride * height > fileSize)
            return Reject("truncated pixel data (" + std::to_string(fileSize - offBits) + " of " +
                        std::to_string(stride * height) + " bytes)");
    }
    return true;
}

static HBITMAP LoadBitmapFile(LPCSTR name)
{
    QFile file;
    if (!OpenImageFile(name, file))
        return nullptr;
    if (!CheckBmpHeader(file) || !file.seek(0))
        return nullptr;

    // Qt's own ceiling on a decoded picture must not undercut ours.
    const int limitMb = int(MAX_BITMAP_PIXELS * 4 / (1024 * 1024)) + 1;
    if (QImageReader::allocationLimit() < limitMb)
        QImageReader::setAllocationLimit(limitMb);

    QImageReader reader(&file, "bmp");
    QImage image;
    if (!reader.read(&image))
        return Fail("cannot decode: " + reader.errorString().toStdString());

    // A pixel whose index lies past the file's palette is black at every
    // depth.  Qt makes that so at 4 and 8 bits, but would give a 1-bit
    // picture whose palette lacks its second colour a white one.
    const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    if (mono && image.colorCount() < 2) {
        QList<QRgb> table = image.colorTable();
        table.resize(2, qRgb(0, 0, 0));
        image.setColorTable(table);
    }

    // Every bitmap is kept as 0xFFRRGGBB.  A picture with an alpha channel
    // keeps its colour bits as stored, like a device-dependent bitmap does,
    // rather than having them blended with black.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32);
    else if (image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_RGB32);
    if (image.isNull())
        return Fail("out of memory");

    HBITMAP bm = CreateCompatibleBitmap(nullptr, image.width(), image.height());
    if (!bm)
        return Fail("bad image size " + SizeText(image.width(), image.height()));
    for (int y = 0; y < bm->height; y++) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        uint32_t* dst = bm->pixels.data() + size_t(y) * bm->width;
        for (int x = 0; x < bm->width; x++)
            dst[x] = src[x] | OPAQUE_BITS;
    }
    return bm;
}

//
// Icons and cursors
//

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

static HICON LoadIconFile(LPCSTR name, int cx, int cy)
{
    QFile file;
    if (!OpenImageFile(name, file))
        return nullptr;
    if (file.size() > MAX_ICON_FILE_BYTES)
        return Fail("file of " + std::to_string(file.size()) + " bytes is too large for an icon");
    QByteArray bytes = file.readAll();
    const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
    const long long size = bytes.size();

    if (size < 6 || Read16(p) != 0 || (Read16(p + 2) != 1 && Read16(p + 2) != 2))
        return Fail("not an icon or cursor file");
    const bool cursor = Read16(p + 2) == 2;
    const int count = int(Read16(p + 4));
    if (count == 0 || 6 + 16ll * count > size)
        return Fail("truncated image directory");

    std::vector<IconEntry> entries;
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
    const IconEntry* entry = PickEntry(entries, cx, cy);
    if (!entry)
        return Fail("truncated image data");

    // The size the image data itself claims must be sane before Qt sees it.
    const uchar* data = p + entry->offset;
    const bool png = data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G';
    if (png && entry->bytes < 24)
        return Fail("truncated image data");
    long long claimedW = png ? Read32BigEndian(data + 16) : int32_t(Read32(data + 4));
    long long claimedH = png ? Read32BigEndian(data + 20) : int32_t(Read32(data + 8)) / 2;
    if (claimedW <= 0 || claimedH <= 0 || claimedW > MAX_ICON_SIDE || claimedH > MAX_ICON_SIDE)
        return Fail("bad icon image size " + SizeText(claimedW, claimedH));

    QImage image;
    if (png) {
        image = QImage::fromData(bytes.mid(entry->offset, entry->bytes), "PNG");
    } else {
        // Qt's icon reader decodes the image and its AND mask; it reads
        // cursor files as well, and takes the entries in directory order.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "ico");
        if (reader.jumpToImage(entry->index))
            image = reader.read();
    }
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

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    lastImageError.clear();
    if (!name || IS_INTRESOURCE(name))
        return Fail("no file name");
    if (!(fuLoad & LR_LOADFROMFILE))
        return Fail("images are read from files only");
    switch (type) {
    case IMAGE_BITMAP: return LoadBitmapFile(name);
    case IMAGE_ICON:
    case IMAGE_CURSOR: return LoadIconFile(name, cx, cy);
    default: return Fail("unknown image kind " + std::to_string(type));
    }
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
