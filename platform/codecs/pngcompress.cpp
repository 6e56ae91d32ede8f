// pngcompress.cpp -- the filtered, compressed rows of a PNG.
//
// The program writes every row with the Up filter and compresses it with
// zlib's fastest level and its default strategy, in pieces of about 64 KB
// (ZlibWriter says why): the same zlib in both systems' builds, so that
// both write the same bytes.  The other ways below are built only into the
// render benchmark's copies of levelrender (bench/render_bench.cpp), each
// picked by LE_PNG_COMPRESSOR, so that the choice stays measured on whole
// runs: zlib as one stream, zlib with Z_RLE, and with a filter chosen for
// each row; and libdeflate (Linux only).
#include "platform/codecs/pngcompress.h"

#include "platform/codecs/pngpalette.h"
#include "platform/codecs/vectorunit.h"

#include <zlib.h>


#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#define PNG_ZLIB 2
#define PNG_ZLIB_RLE 3
#define PNG_ZLIB_ROWS 4
#define PNG_LIBDEFLATE 5
#define PNG_ZLIB_ONE_STREAM 6
#ifndef LE_PNG_COMPRESSOR
#define LE_PNG_COMPRESSOR PNG_ZLIB
#endif
#if LE_PNG_COMPRESSOR == PNG_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

enum Filter { NONE, SUB, UP, AVERAGE, PAETH };

#if LE_PNG_COMPRESSOR != PNG_ZLIB_ROWS
// a - b in each of the four bytes, modulo 256, with no borrow from one
// byte into the next.
inline uint32_t ByteDifferences(uint32_t a, uint32_t b)
{
    constexpr uint32_t HIGH = 0x80808080u;
    return ((a | HIGH) - (b & ~HIGH)) ^ ((a ^ ~b) & HIGH);
}

// A row filtered Up (each byte less the byte above it), as the bytes R, G,
// B and, with alpha, A.  Vector code wants the byte shuffles of AVX2.
WIDEST_VECTOR_UNIT void UpRow(unsigned char* out, const uint32_t* row, const uint32_t* above, int width,
                              bool withAlpha)
{
    if (withAlpha) {
        for (int x = 0; x < width; x++) {
            const uint32_t d = ByteDifferences(row[x], above[x]);
            out[4 * x] = static_cast<unsigned char>(d >> 16);
            out[4 * x + 1] = static_cast<unsigned char>(d >> 8);
            out[4 * x + 2] = static_cast<unsigned char>(d);
            out[4 * x + 3] = static_cast<unsigned char>(d >> 24);
        }
    } else {
        for (int x = 0; x < width; x++) {
            const uint32_t d = ByteDifferences(row[x], above[x]);
            out[3 * x] = static_cast<unsigned char>(d >> 16);
            out[3 * x + 1] = static_cast<unsigned char>(d >> 8);
            out[3 * x + 2] = static_cast<unsigned char>(d);
        }
    }
}
#else
// A row as the bytes R, G, B and, with alpha, A.
void RowAsBytes(unsigned char* out, const uint32_t* row, int width, bool withAlpha)
{
    for (int x = 0; x < width; x++) {
        unsigned char* p = out + size_t(x) * (withAlpha ? 4 : 3);
        p[0] = static_cast<unsigned char>(row[x] >> 16);
        p[1] = static_cast<unsigned char>(row[x] >> 8);
        p[2] = static_cast<unsigned char>(row[x]);
        if (withAlpha)
            p[3] = static_cast<unsigned char>(row[x] >> 24);
    }
}

// The row's bytes under one filter, and the sum of their sizes taken as
// signed bytes: the usual guess at which filter compresses best.
WIDEST_VECTOR_UNIT unsigned long FilterRow(unsigned char* out, const unsigned char* row, const unsigned char* above,
                                           size_t size, size_t bpp, int filter)
{
    unsigned long sum = 0;
    for (size_t i = 0; i < size; i++) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = above[i], c = i >= bpp ? above[i - bpp] : 0;
        const int predicted = filter == SUB ? a : filter == UP ? b : filter == AVERAGE ? (a + b) / 2
                            : filter == PAETH ? Paeth(a, b, c) : 0;
        const unsigned char d = static_cast<unsigned char>(row[i] - predicted);
        out[i] = d;
        sum += d < 128 ? d : 256 - d;
    }
    return sum;
}
#endif

// The rows of a picture, filtered one at a time, each prefixed by its
// filter byte, so that the whole filtered picture is never held at once.
// Every row takes the Up filter (the difference from the row above): on
// drawn pictures, flat areas and tiles repeated down a column, it
// compresses as well as the best of the five filters chosen row by
// row, and it is one subtraction a byte.
class RowFilter {
public:
    RowFilter(const uint32_t* pixels, int width, bool withAlpha)
        : pixels(pixels), width(width), withAlpha(withAlpha),
          rowSize(size_t(width) * (withAlpha ? 4 : 3)), zeros(size_t(width), 0), filtered(rowSize + 1)
    {
        filtered[0] = UP;
    }

    // Row y (rows come in order): its filter byte, then rowSize bytes.
    const unsigned char* Next(int y)
    {
        const uint32_t* row = pixels + size_t(y) * size_t(width);
#if LE_PNG_COMPRESSOR == PNG_ZLIB_ROWS
        return Chosen(row);
#else
        UpRow(filtered.data() + 1, row, y > 0 ? row - width : zeros.data(), width, withAlpha);
        return filtered.data();
#endif
    }

    size_t RowBytes() const { return rowSize + 1; }

private:
#if LE_PNG_COMPRESSOR == PNG_ZLIB_ROWS
    // Each of the five filters in turn; the one of the smallest sum wins.
    const unsigned char* Chosen(const uint32_t* row)
    {
        if (current.empty()) {
            current.assign(rowSize, 0);
            above.assign(rowSize, 0);
            trial.assign(rowSize + 1, 0);
        }
        std::swap(current, above);
        RowAsBytes(current.data(), row, width, withAlpha);
        const size_t bpp = withAlpha ? 4 : 3;
        unsigned long best = ~0ul;
        for (int filter = NONE; filter <= PAETH; filter++) {
            const unsigned long sum = FilterRow(trial.data() + 1, current.data(), above.data(), rowSize, bpp, filter);
            if (sum < best) {
                best = sum;
                trial[0] = static_cast<unsigned char>(filter);
                std::swap(trial, filtered);
            }
        }
        return filtered.data();
    }
    std::vector<unsigned char> current, above, trial;   // this row's bytes, the row above's, a filter tried
#endif
    const uint32_t* pixels;
    int width;
    bool withAlpha;
    size_t rowSize;
    std::vector<uint32_t> zeros;           // what the first row is the difference from
    std::vector<unsigned char> filtered;   // the filter byte, then the row
};

#if LE_PNG_COMPRESSOR != PNG_ZLIB_ONE_STREAM
// The Adler-32 checksum of the data that ends a zlib stream, updated by
// `size` more bytes.  zlib's own adds one byte at a time, each sum waiting
// for the last; here each of 32 lanes keeps its own sums (a lane's bytes, and
// the total of that sum over the steps before), which vector code adds 32
// at once, and the lanes are folded into the checksum every 5,536 bytes,
// before a sum could pass 32 bits.  It takes a third of the time of zlib's
// (0.13 ms against 0.41 for the rows of a 784 x 541 frame here).
WIDEST_VECTOR_UNIT uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t size)
{
    constexpr uint64_t BASE = 65521;   // the largest prime below 65536
    constexpr size_t LANES = 32, BLOCK = 5536;
    uint64_t a = adler & 0xFFFF, b = adler >> 16;
    while (size >= LANES) {
        const size_t block = std::min(size, BLOCK) / LANES * LANES;
        uint32_t sums[LANES] = {}, earlier[LANES] = {};
        for (size_t at = 0; at < block; at += LANES)
            for (size_t i = 0; i < LANES; i++) {
                earlier[i] += sums[i];
                sums[i] += data[at + i];
            }
        // Byte i of step s counts into b once for each byte from it to the
        // block's end: LANES * (steps after s) + (LANES - i) times.
        uint64_t sum = 0, weighted = 0;
        for (size_t i = 0; i < LANES; i++) {
            sum += sums[i];
            weighted += LANES * uint64_t(earlier[i]) + (LANES - i) * uint64_t(sums[i]);
        }
        b = (b + block * a + weighted) % BASE;
        a = (a + sum) % BASE;
        data += block;
        size -= block;
    }
    for (; size > 0; size--) {
        a += *data++;
        b += a;
    }
    return uint32_t(b % BASE) << 16 | uint32_t(a % BASE);
}
#endif

// zlib's compressor, fed a row at a time, writing a zlib stream to the end
// of `out`.
//
// Once zlib has read 64 KB (less its look-ahead) into a stream, it moves
// its window back by 32 KB and rewrites every entry of its two hash tables
// to match, and does so again every 32 KB: on a 784 x 541 frame that took
// two fifths of its time.  So the rows go in pieces short of that, each
// compressed by zlib afresh (deflateReset), as raw deflate ending on a
// whole byte (Z_SYNC_FLUSH); pieces so cut join into one valid deflate
// stream, which gets its zlib header and checksum here.  The cost is the
// matches a piece could have found in the piece before: the demo frame's
// PNG is 2% larger.
class ZlibWriter {
public:
    ZlibWriter(std::string& out, int strategy) : out(out), used(out.size())
    {
#if LE_PNG_COMPRESSOR == PNG_ZLIB_ONE_STREAM
        const int windowBits = 15;   // zlib's header and checksum, and no pieces
#else
        const int windowBits = -15;
        const unsigned char header[2] = { 0x78, 0x01 };   // deflate, a 32 KB window, the fastest level
        out.append(reinterpret_cast<const char*>(header), 2);
        used = out.size();
#endif
        if (deflateInit2(&z, 1, Z_DEFLATED, windowBits, 8, strategy) != Z_OK)
            throw std::bad_alloc();
    }
    ~ZlibWriter() { deflateEnd(&z); }

    void WriteRow(const unsigned char* row, size_t size)
    {
#if LE_PNG_COMPRESSOR != PNG_ZLIB_ONE_STREAM
        constexpr size_t PIECE = (size_t(64) << 10) - 262;
        if (inPiece > 0 && inPiece + size > PIECE) {
            Deflate(nullptr, 0, Z_SYNC_FLUSH);
            deflateReset(&z);
            inPiece = 0;
        }
        inPiece += size;
        adler = Adler32(adler, row, size);
#endif
        Deflate(row, size, Z_NO_FLUSH);
    }
    void Finish()
    {
        Deflate(nullptr, 0, Z_FINISH);
        out.resize(used);
#if LE_PNG_COMPRESSOR != PNG_ZLIB_ONE_STREAM
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(adler >> shift));
#endif
    }

private:
    void Deflate(const unsigned char* data, size_t size, int flush)
    {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = uInt(size);
        int result = Z_OK;
        do {
            // Room for what comes out, grown by half again when it runs short.
            if (out.size() - used < 4096)
                out.resize(std::max<size_t>(out.size() + out.size() / 2, used + 65536));
            const uInt room = uInt(std::min<size_t>(out.size() - used, 1u << 30));
            z.next_out = reinterpret_cast<Bytef*>(&out[used]);
            z.avail_out = room;
            result = deflate(&z, flush);
            if (result == Z_STREAM_ERROR)
                throw std::bad_alloc();
            used += room - z.avail_out;
            // A flush is done when zlib leaves room unused.
        } while (z.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END) ||
                 (flush == Z_SYNC_FLUSH && z.avail_out == 0));
    }

    z_stream z = {};
    std::string& out;
    size_t used;              // bytes of `out` that hold data; the rest is room
    size_t inPiece = 0;       // bytes of rows in the piece being compressed
    uint32_t adler = 1;       // the checksum of every row so far
};

// The rows of a picture as indices into its palette, packed Depth() bits
// to a pixel from the high bits of each byte down, filtered Up as the
// RGB rows are: a tile repeated down a column still becomes zeros.
class IndexRowFilter {
public:
    IndexRowFilter(const uint32_t* pixels, int width, const PngPalette& palette)
        : pixels(pixels), width(width), depth(palette.Depth()), palette(palette),
          rowSize((size_t(width) * size_t(depth) + 7) / 8), current(rowSize, 0), above(rowSize, 0),
          filtered(rowSize + 1)
    {
        filtered[0] = UP;
    }

    const unsigned char* Next(int y)
    {
        std::swap(current, above);
        Pack(pixels + size_t(y) * size_t(width));
        for (size_t i = 0; i < rowSize; i++)
            filtered[i + 1] = static_cast<unsigned char>(current[i] - above[i]);
        return filtered.data();
    }

    size_t RowBytes() const { return rowSize + 1; }

private:
    void Pack(const uint32_t* row)
    {
        // A pixel like the one before it takes the same index, with no look-up.
        uint32_t last = row[0];
        unsigned index = palette.IndexOf(last);
        if (depth == 8) {
            for (int x = 0; x < width; x++) {
                if (row[x] != last)
                    index = palette.IndexOf(last = row[x]);
                current[size_t(x)] = static_cast<unsigned char>(index);
            }
            return;
        }
        std::fill(current.begin(), current.end(), 0);
        for (int x = 0; x < width; x++) {
            if (row[x] != last)
                index = palette.IndexOf(last = row[x]);
            const size_t bit = size_t(x) * size_t(depth);
            current[bit / 8] |= static_cast<unsigned char>(index << (8 - depth - bit % 8));
        }
    }

    const uint32_t* pixels;
    int width, depth;
    const PngPalette& palette;
    size_t rowSize;
    std::vector<unsigned char> current, above;   // this row's indices, packed, and the row above's
    std::vector<unsigned char> filtered;         // the filter byte, then the row
};

#if LE_PNG_COMPRESSOR == PNG_LIBDEFLATE
// libdeflate compresses a whole buffer at once: the filtered picture.
void CompressWhole(RowFilter& rows, int height, std::string& out)
{
    std::string filtered;
    filtered.reserve(rows.RowBytes() * size_t(height));
    for (int y = 0; y < height; y++)
        filtered.append(reinterpret_cast<const char*>(rows.Next(y)), rows.RowBytes());
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    if (!c)
        throw std::bad_alloc();
    const size_t start = out.size();
    out.resize(start + libdeflate_zlib_compress_bound(c, filtered.size()));
    const size_t size = libdeflate_zlib_compress(c, filtered.data(), filtered.size(), &out[start], out.size() - start);
    libdeflate_free_compressor(c);
    out.resize(start + size);
}
#endif

}  // namespace

void CompressPngRows(const uint32_t* pixels, int width, int height, bool withAlpha, std::string& out)
{
    RowFilter rows(pixels, width, withAlpha);
#if LE_PNG_COMPRESSOR == PNG_LIBDEFLATE
    CompressWhole(rows, height, out);
#else
#if LE_PNG_COMPRESSOR == PNG_ZLIB_RLE
    ZlibWriter deflater(out, Z_RLE);
#else
    ZlibWriter deflater(out, Z_DEFAULT_STRATEGY);
#endif
    for (int y = 0; y < height; y++)
        deflater.WriteRow(rows.Next(y), rows.RowBytes());
    deflater.Finish();
#endif
}

void CompressPngIndexRows(const uint32_t* pixels, int width, int height, const PngPalette& palette,
                          std::string& out)
{
    // The other compressors the benchmark's copies pick are tried on the
    // demo frame, which has too many colours for a palette.
    IndexRowFilter rows(pixels, width, palette);
    ZlibWriter deflater(out, Z_DEFAULT_STRATEGY);
    for (int y = 0; y < height; y++)
        deflater.WriteRow(rows.Next(y), rows.RowBytes());
    deflater.Finish();
}
