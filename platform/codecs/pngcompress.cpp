// pngcompress.cpp -- the filtered, compressed rows of a PNG.
//
// The program writes every row with the Up filter and compresses it with
// zlib's fastest level and its default strategy: the same zlib in both
// systems' builds, so that both write the same bytes.  The other ways below
// are built only into the render benchmark's copies of levelrender
// (bench/render_bench.cpp), each picked by LE_PNG_COMPRESSOR, so that the
// choice stays measured on whole runs: zlib with Z_RLE, and with a filter
// chosen for each row; and libdeflate (Linux only).
#include "platform/codecs/pngcompress.h"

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

// zlib's compressor, fed a row at a time, writing to the end of `out`.
class ZlibWriter {
public:
    ZlibWriter(std::string& out, int strategy) : out(out), used(out.size())
    {
        if (deflateInit2(&z, 1, Z_DEFLATED, 15, 8, strategy) != Z_OK)
            throw std::bad_alloc();
    }
    ~ZlibWriter() { deflateEnd(&z); }

    void Write(const unsigned char* data, size_t size, int flush = Z_NO_FLUSH)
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
        } while (z.avail_in > 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    void Finish()
    {
        Write(nullptr, 0, Z_FINISH);
        out.resize(used);
    }

private:
    z_stream z = {};
    std::string& out;
    size_t used;   // bytes of `out` that hold data; the rest is room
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
        deflater.Write(rows.Next(y), rows.RowBytes());
    deflater.Finish();
#endif
}
