// images.cpp -- bitmaps read from files, and what every image reader here
// shares: opening the file, and the reason a load failed.  Icons and
// cursors are read in icons.cpp.
//
// Every image is decoded by our own readers, in plain C++.  The file's own
// header is checked before any pixel is read: a truncated file gives no
// partly filled picture, and no corrupt header makes us allocate whatever
// size it claims.  A file that fails a check gives a null handle and a
// reason (LoadImageFromFileA).
#include "platform/raster/imagefile.h"
#include "platform/raster/objects.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool Reject(std::string& reason, const std::string& why)
{
    reason = why;
    return false;
}
std::nullptr_t Fail(std::string& reason, const std::string& why)
{
    reason = why;
    return nullptr;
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

ImageFile::~ImageFile()
{
    if (fd >= 0)
        close(fd);
}

bool ImageFile::Open(LPCSTR name, std::string& reason)
{
    const std::string path = PathOf(name);
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return Reject(reason, "no such file");
    if (!S_ISREG(info.st_mode))
        return Reject(reason, S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file");
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Reject(reason, std::string("cannot open: ") + std::strerror(errno));
    // The size of the file as opened, not as first looked at.
    if (fstat(fd, &info) != 0)
        return Reject(reason, std::string("cannot open: ") + std::strerror(errno));
    size = info.st_size;
    return true;
}

bool ImageFile::Seek(long long offset)
{
    if (lseek(fd, off_t(offset), SEEK_SET) < 0) {
        lastErrno = errno;
        return false;
    }
    return true;
}

long long ImageFile::Read(char* out, long long count)
{
    long long done = 0;
    while (done < count) {
        const ssize_t n = read(fd, out + done, size_t(std::min<long long>(count - done, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            lastErrno = errno;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::string ImageFile::Read(long long count)
{
    // Never more than the file holds, whatever a header claims.
    std::string bytes(size_t(std::max(0ll, std::min(count, size))), '\0');
    bytes.resize(size_t(Read(bytes.data(), (long long)bytes.size())));
    return bytes;
}

std::string ImageFile::Error() const
{
    return lastErrno ? std::strerror(lastErrno) : "unexpected end of file";
}

std::string SizeText(long long w, long long h)
{
    return std::to_string(w) + " x " + std::to_string(h);
}

//
// Bitmaps
//
// The pixels are decoded here, by our own reader, so that every variant
// reads as the Windows API reads it: 16-bit and bit-field channels widened
// to full white, OS/2 palettes of 3-byte entries, info headers of every version,
// and run-length pixels that the stream skips left black.

enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3 };

// A colour channel of a 16-, 24- or 32-bit pixel, as its mask gives it.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;   // the mask's lowest set bit
    int bits = 0;    // from that bit to its highest set bit
};

static Channel ChannelOf(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    if (mask != 0) {
        c.shift = __builtin_ctz(mask);
        c.bits = 32 - __builtin_clz(mask) - c.shift;
    }
    return c;
}

// The channel of `pixel` in 8 bits, as the Windows API widens it: a
// narrower value has its high bits repeated into the low ones, so that its
// largest value is 255 (31 of 5 bits gives 255, not 248); a wider value
// keeps its top 8 bits.
static uint32_t ChannelValue(uint32_t pixel, const Channel& c)
{
    const uint32_t value = (pixel & c.mask) >> c.shift;
    if (c.bits >= 8)
        return value >> (c.bits - 8);
    if (c.bits == 0)
        return 0;
    uint32_t wide = value << (8 - c.bits);
    for (int filled = c.bits; filled < 8; filled += c.bits)
        wide |= wide >> c.bits;
    return wide;
}

// What the headers of a BMP file say.
struct BmpInfo {
    long long width = 0, height = 0;
    bool topDown = false;
    uint32_t bits = 0, compression = BI_RGB, offBits = 0;
    Channel red, green, blue;           // 16, 24 and 32 bits
    std::vector<uint32_t> palette;      // 1, 4 and 8 bits: one pixel for every index
};

// Reads the palette of a 1-, 4- or 8-bit picture: 4-byte entries after an
// info header, 3-byte ones after an OS/2 core header.  It has the entries
// the header declares, but no more than the depth can index and none that
// would lie on the pixel data; an index past them gives black.
static bool ReadPalette(ImageFile& file, BmpInfo& bmp, uint32_t infoSize, uint32_t declared, std::string& reason)
{
    const uint32_t capacity = 1u << bmp.bits;
    bmp.palette.assign(capacity, OPAQUE_BITS);
    const long long start = 14 + infoSize;
    const int entry = infoSize == 12 ? 3 : 4;
    const long long count = std::min<long long>(declared == 0 || declared > capacity ? capacity : declared,
                                                (bmp.offBits - start) / entry);
    if (!file.Seek(start))
        return Reject(reason, "cannot read: " + file.Error());
    const std::string bytes = file.Read(count * entry);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (long long i = 0; i < (long long)bytes.size() / entry; i++, p += entry)
        bmp.palette[size_t(i)] = OPAQUE_BITS | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    return true;
}

// Reads and checks the headers of an open BMP file against its length.
static bool ReadBmpHeader(ImageFile& file, BmpInfo& bmp, std::string& reason)
{
    const long long fileSize = file.Size();
    const std::string head = file.Read(14 + 40 + 12);
    const unsigned char* h = reinterpret_cast<const unsigned char*>(head.data());
    if (head.size() < 2 || h[0] != 'B' || h[1] != 'M')
        return Reject(reason, "not a BMP file");
    const uint32_t infoSize = head.size() < 18 ? 0 : Read32(h + 14);
    if (head.size() < 18 || head.size() < 14 + std::min(infoSize, 40u))
        return Reject(reason, "truncated BMP header");

    bmp.offBits = Read32(h + 10);
    uint32_t colours = 0;               // declared; 0: as many as the depth indexes
    if (infoSize == 12) {               // OS/2 core header
        bmp.width = Read16(h + 18);
        bmp.height = Read16(h + 20);
        bmp.bits = Read16(h + 24);
    } else if (infoSize >= 40 && infoSize <= 124) {
        // Versions 2 to 5 begin as the 40-byte header does.
        bmp.width = int32_t(Read32(h + 18));
        bmp.height = int32_t(Read32(h + 22));
        bmp.bits = Read16(h + 28);
        bmp.compression = Read32(h + 30);
        colours = Read32(h + 46);
    } else {
        return Reject(reason, "unsupported BMP header of " + std::to_string(infoSize) + " bytes");
    }

    bmp.topDown = bmp.height < 0;
    bmp.height = std::llabs(bmp.height);
    const long long width = bmp.width, height = bmp.height;
    const uint32_t bits = bmp.bits, compression = bmp.compression;
    if (width <= 0 || height == 0)
        return Reject(reason, "bad image size " + SizeText(width, height));
    if (width * height > MAX_BITMAP_PIXELS)
        return Reject(reason, "image of " + SizeText(width, height) + " pixels is too large");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Reject(reason, "unsupported depth of " + std::to_string(bits) + " bits per pixel");

    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    const bool fits = compression == BI_RGB || (compression == BI_RLE8 && bits == 8) ||
                      (compression == BI_RLE4 && bits == 4) ||
                      (compression == BI_BITFIELDS && (bits == 16 || bits == 32));
    if (!fits || (rle && bmp.topDown))
        return Reject(reason, "unsupported compression " + std::to_string(compression) + " at " +
                      std::to_string(bits) + " bits per pixel");
    if (bmp.offBits < 14 + infoSize || bmp.offBits >= fileSize)
        return Reject(reason, "pixel data offset " + std::to_string(bmp.offBits) + " lies outside the file");
    const long long stride = (width * bits + 31) / 32 * 4;
    if (!rle && bmp.offBits + stride * height > fileSize)
        return Reject(reason, "truncated pixel data (" + std::to_string(fileSize - bmp.offBits) + " of " +
                      std::to_string(stride * height) + " bytes)");

    if (bits <= 8)
        return ReadPalette(file, bmp, infoSize, colours, reason);
    // Without masks: 5-5-5 at 16 bits, 8-8-8 above.  With them, they follow
    // a 40-byte header and lie inside a longer one: the same place.
    uint32_t masks[3] = { 0x7C00, 0x03E0, 0x001F };
    if (bits > 16)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == BI_BITFIELDS) {
        if (head.size() < 14 + 40 + 12)
            return Reject(reason, "truncated colour masks");
        for (int i = 0; i < 3; i++)
            masks[i] = Read32(h + 54 + 4 * i);
    }
    bmp.red = ChannelOf(masks[0]);
    bmp.green = ChannelOf(masks[1]);
    bmp.blue = ChannelOf(masks[2]);
    return true;
}

// One row of uncompressed pixels of 16 bits or more: little-endian numbers
// split by the channel masks.  The common 8-8-8 layouts take a plain byte
// loop of their own.  (Pictures with a palette are read as indices,
// DecodeIndexRow.)
static void DecodeRow(const unsigned char* row, const BmpInfo& bmp, uint32_t* out)
{
    const int bits = int(bmp.bits);
    const long long width = bmp.width;
    const bool plain = bmp.red.mask == 0xFF0000 && bmp.green.mask == 0xFF00 && bmp.blue.mask == 0xFF;
    const int bytes = bits / 8;
    if (plain && bytes >= 3) {
        for (long long x = 0; x < width; x++, row += bytes)
            out[x] = OPAQUE_BITS | uint32_t(row[2]) << 16 | uint32_t(row[1]) << 8 | row[0];
        return;
    }
    for (long long x = 0; x < width; x++, row += bytes) {
        uint32_t v = uint32_t(row[0]) | uint32_t(row[1]) << 8;
        if (bytes > 2)
            v |= uint32_t(row[2]) << 16;
        if (bytes > 3)
            v |= uint32_t(row[3]) << 24;
        out[x] = OPAQUE_BITS | ChannelValue(v, bmp.red) << 16 | ChannelValue(v, bmp.green) << 8 |
                 ChannelValue(v, bmp.blue);
    }
}

// The eight 1-bit indices of each byte value, high bit first.
struct OneBitIndices {
    uint8_t of[256][8];
    constexpr OneBitIndices() : of()
    {
        for (int byte = 0; byte < 256; byte++)
            for (int i = 0; i < 8; i++)
                of[byte][i] = uint8_t(byte >> (7 - i) & 1);
    }
};
static constexpr OneBitIndices oneBitIndices;

// One row of a 1-, 4- or 8-bit picture as its palette indices, packed from
// the high bits of each byte.
static void DecodeIndexRow(const unsigned char* row, long long width, int bits, uint8_t* out)
{
    if (bits == 8) {
        std::memcpy(out, row, size_t(width));
        return;
    }
    // Masks are 1-bit: their rows go eight pixels at a time, through a
    // table, where a pixel at a time took 8% of levelrender's instructions
    // on the demo level.
    long long x = 0;
    if (bits == 1)
        for (; x + 8 <= width; x += 8)
            std::memcpy(out + x, oneBitIndices.of[row[x / 8]], 8);
    const unsigned index = (1u << bits) - 1;
    for (; x < width; x++) {
        const uint64_t bit = uint64_t(x) * unsigned(bits);
        out[x] = uint8_t(row[bit >> 3] >> (8 - bits - (bit & 7)) & index);
    }
}

// Into the pixels of `bm`, or into its indices when it is indexed.
static bool DecodeRows(ImageFile& file, const BmpInfo& bmp, HBITMAP bm, std::string& reason)
{
    // Rows are read many at a time: one read of 64 KB where a read a row
    // made hundreds of calls into the system for one picture.
    const long long stride = (bmp.width * bmp.bits + 31) / 32 * 4;
    const long long rowsPerRead = std::max(1ll, (64ll << 10) / stride);
    std::vector<unsigned char> rows(size_t(stride * std::min(rowsPerRead, bmp.height)), 0);
    if (!file.Seek(bmp.offBits))
        return Reject(reason, "cannot read: " + file.Error());
    for (long long r = 0; r < bmp.height;) {
        const long long count = std::min(rowsPerRead, bmp.height - r);
        if (file.Read(reinterpret_cast<char*>(rows.data()), stride * count) != stride * count)
            return Reject(reason, "cannot read: " + file.Error());
        for (long long i = 0; i < count; i++, r++) {
            const long long y = bmp.topDown ? r : bmp.height - 1 - r;
            const unsigned char* row = rows.data() + size_t(i * stride);
            const size_t at = size_t(y) * size_t(bm->width);
            if (IsIndexed(bm))
                DecodeIndexRow(row, bmp.width, int(bmp.bits), bm->indices.data() + at);
            else
                DecodeRow(row, bmp, bm->pixels.data() + at);
        }
    }
    return true;
}

// Draws a run-length stream (RLE8, or RLE4 with two pixels to a byte) into
// `bm`, or into its indices when it is indexed, bottom row first.  The
// stream ends at an end-of-bitmap code or once it has left the last row;
// false when the data ends before that.  Pixels the stream skips stay as
// they are, black; pixels past the right edge are dropped.
static bool DrawRunLength(const std::string& data, const BmpInfo& bmp, HBITMAP bm)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    const long long n = (long long)data.size();
    const bool rle4 = bmp.compression == BI_RLE4;
    const bool indexed = IsIndexed(bm);
    long long i = 0, x = 0, y = 0;      // y counts rows from the bottom
    auto put = [&](uint32_t index) {
        if (x < bm->width) {
            const size_t at = size_t(bm->height - 1 - y) * size_t(bm->width) + size_t(x);
            if (indexed)
                bm->indices[at] = uint8_t(index);
            else
                bm->pixels[at] = bmp.palette[index];
        }
        x++;
    };
    while (y < bmp.height) {
        if (i + 2 > n)
            return false;
        const uint32_t count = p[i], code = p[i + 1];
        i += 2;
        if (count > 0) {                // `count` pixels of one value (of two in turn at 4 bits)
            for (uint32_t k = 0; k < count; k++)
                put(rle4 ? (k % 2 ? code & 15 : code >> 4) : code);
        } else if (code == 0) {         // end of line
            x = 0;
            y++;
        } else if (code == 1) {         // end of bitmap
            return true;
        } else if (code == 2) {         // move right and up
            if (i + 2 > n)
                return false;
            x += p[i];
            y += p[i + 1];
            i += 2;
        } else {                        // `code` literal pixels, padded to 16 bits
            const long long bytes = rle4 ? (code + 1) / 2 : code;
            if (i + bytes > n)
                return false;
            for (uint32_t k = 0; k < code; k++)
                put(rle4 ? (k % 2 ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k]);
            i += (bytes + 1) & ~1ll;
        }
    }
    return true;
}

// Reads no more of the file than the picture can use: a code that draws or
// moves costs at most 4 bytes a pixel (a move of one pixel), plus an end of
// line a row and an end of bitmap.  So an 8 x 8 picture at the front of a
// file of gigabytes reads a few hundred bytes.
static bool DecodeRunLength(ImageFile& file, const BmpInfo& bmp, HBITMAP bm, std::string& reason)
{
    const long long most = 4 * (bmp.width * bmp.height + bmp.height + 1);
    const long long stored = file.Size() - bmp.offBits;
    if (!file.Seek(bmp.offBits))
        return Reject(reason, "cannot read: " + file.Error());
    if (!DrawRunLength(file.Read(std::min(most, stored)), bmp, bm))
        return Reject(reason, stored > most ? "run-length data longer than the picture can use"
                                    : "truncated run-length data");
    return true;
}

// The index every pixel of an indexed picture starts with, before the
// pixel data is read: the pixels a run-length stream skips keep it, and
// they are black.  So it is an index of black, added to the palette when it
// has none and there is room; -1 when there is no room (a run-length
// picture of 256 colours, none black, is read as pixels instead).
static int FirstIndex(BmpInfo& bmp)
{
    if (bmp.compression != BI_RLE8 && bmp.compression != BI_RLE4)
        return 0;   // every pixel is overwritten
    const auto black = std::find(bmp.palette.begin(), bmp.palette.end(), OPAQUE_BITS);
    if (black != bmp.palette.end())
        return int(black - bmp.palette.begin());
    if (bmp.palette.size() >= 256)
        return -1;
    bmp.palette.push_back(OPAQUE_BITS);
    return int(bmp.palette.size()) - 1;
}

// An indexed picture keeps only the colours its pixels use, each once and
// in order of value, so that a mask has black first and white last: fewer
// entries to look up, and a mask of any depth (a palette of 256 entries
// may name just black and white) has two colours.  A picture of two
// colours or one keeps its indices as 0x00 and 0xFF (objects.h), which the
// blits widen into a bit mask with no lookup (blits.cpp).
// Which palette entries the picture's indices name.  A small palette (a
// 1-bit mask's two entries, a 4-bit picture's sixteen) is asked of memchr
// entry by entry, which finds a used one early and scans many bytes a step;
// a larger one takes a single pass a byte at a time.
static void FindUsedEntries(const IndexVector& indices, size_t entries, bool used[256])
{
    if (entries <= 16) {
        for (size_t i = 0; i < entries; i++)
            used[i] = !indices.empty() && std::memchr(indices.data(), int(i), indices.size()) != nullptr;
        return;
    }
    for (uint8_t index : indices)
        used[index] = true;
}

static void CompactPalette(HBITMAP bm)
{
    bool used[256] = {};
    FindUsedEntries(bm->indices, bm->palette.size(), used);
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < bm->palette.size(); i++)
        if (used[i])
            colours.push_back(bm->palette[i]);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());

    uint8_t renumbered[256] = {};
    bool same = true;
    for (size_t i = 0; i < bm->palette.size(); i++) {
        if (!used[i])
            continue;
        const size_t at = size_t(std::lower_bound(colours.begin(), colours.end(), bm->palette[i]) - colours.begin());
        renumbered[i] = uint8_t(colours.size() <= 2 && at == 1 ? 0xFF : at);
        same = same && renumbered[i] == i;
    }
    if (same) {
        // nothing to renumber
    } else if (bm->palette.size() <= 2) {
        // A 1-bit picture: a choice between two values, which the compiler
        // does many bytes a step, where a table look-up it does one by one.
        const uint8_t zero = renumbered[0], one = renumbered[1];
        for (uint8_t& index : bm->indices)
            index = index ? one : zero;
    } else {
        for (uint8_t& index : bm->indices)
            index = renumbered[index];
    }
    bm->palette = std::move(colours);
}

static HBITMAP LoadBitmapFile(LPCSTR name, std::string& reason)
{
    ImageFile file;
    BmpInfo bmp;
    if (!file.Open(name, reason) || !ReadBmpHeader(file, bmp, reason))
        return nullptr;
    HBITMAP bm = nullptr;
    try {
        // A picture with a palette keeps a byte a pixel rather than four
        // (objects.h).  Its palette has an entry for every index the depth
        // can hold (ReadPalette), so every index read names a colour.
        const int first = bmp.bits <= 8 ? FirstIndex(bmp) : -1;
        if (first >= 0)
            bm = CreateIndexedBitmap(int(bmp.width), int(bmp.height), bmp.palette, uint8_t(first));
        else if ((bm = CreateCompatibleBitmap(nullptr, int(bmp.width), int(bmp.height))))
            OwnPixels(bm);   // black, where a run-length stream skips pixels
        const bool rle = bmp.compression == BI_RLE8 || bmp.compression == BI_RLE4;
        if (!bm) {
            Reject(reason, "out of memory");
        } else if (rle ? DecodeRunLength(file, bmp, bm, reason) : DecodeRows(file, bmp, bm, reason)) {
            if (IsIndexed(bm))
                CompactPalette(bm);
            return bm;
        }
    } catch (const std::bad_alloc&) {
        Reject(reason, "out of memory");
    }
    DeleteObject(bm);
    return nullptr;
}

//
// Loading by kind
//

HANDLE LoadImageFromFileA(LPCSTR name, UINT type, int cx, int cy, std::string* why)
{
    std::string reason;
    HANDLE image = nullptr;
    if (!name || IS_INTRESOURCE(name))
        Fail(reason, "no file name");
    else if (type == IMAGE_BITMAP)
        image = LoadBitmapFile(name, reason);
    else if (type == IMAGE_ICON || type == IMAGE_CURSOR)
        image = LoadIconFile(name, cx, cy, reason);
    else
        Fail(reason, "unknown image kind " + std::to_string(type));
    if (why)
        *why = image ? "" : reason;
    return image;
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    // Images are read from files only: there are no image resources here.
    if (!(fuLoad & LR_LOADFROMFILE))
        return nullptr;
    return LoadImageFromFileA(name, type, cx, cy, nullptr);
}

