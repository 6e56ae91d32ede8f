// pngread.cpp -- the PNG reader over zlib.
//
// It takes every PNG the format allows and hands back 8-bit RGBA; it checks
// every length against the data and the decoded size against a limit its
// caller sets before it allocates.
#include "platform/codecs/imagecodec.h"

#include "platform/codecs/pngcompress.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Decodes a PNG held in memory into 0xAARRGGBB pixels. DecodePng checks the signature and lets
// ReadChunks walk the chunks; each one passes NextChunk's length and CRC checks before TakeChunk
// sends it to its handler. The handlers share one ChunkState: the header must come first, since it
// fixes the size of the inflated data and how the transparency bytes are read. Image data is
// inflated piece by piece into one buffer. Only when that buffer is full does Expand undo the row
// filters in place, pass by pass, and turn samples into pixels. Failures return false with the
// reason in `why`.
uint32_t Big32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

struct PngHeader {
    uint32_t width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0;
    int channels = 0;         // samples per pixel
    int bitsPerPixel = 0;
};

// Fills `h` from the 13 bytes of the header chunk and refuses combinations the later code has no
// case for. The length test comes first because bytes up to d[12] are read without further checks.
bool ReadHeader(const unsigned char* d, uint32_t length, PngHeader& h, std::string& why)
{
    if (length != 13) {
        why = "its header chunk has the wrong length";
        return false;
    }
    h.width = Big32(d);
    h.height = Big32(d + 4);
    h.depth = d[8];
    h.colourType = d[9];
    h.interlace = d[12];
    // The upper bound also keeps both sizes within a signed 32-bit int, which DecodePng casts them
    // to.
    if (h.width == 0 || h.height == 0 || h.width > MAX_CHUNK || h.height > MAX_CHUNK) {
        why = "its size " + std::to_string(h.width) + " x " + std::to_string(h.height) + " is not a picture size";
        return false;
    }
    switch (h.colourType) {
    case 0: h.channels = 1; break;
    case 2: h.channels = 3; break;
    case 3: h.channels = 1; break;
    case 4: h.channels = 2; break;
    case 6: h.channels = 4; break;
    default:
        why = "its colour type " + std::to_string(h.colourType) + " does not exist";
        return false;
    }
    // Grey may have any of the five depths and palette indices at most 8 bits; the colour types
    // with several channels have only 8 or 16. Sample and To8 rely on this.
    const int d8 = h.depth;
    const bool depthOk = h.colourType == 0 ? (d8 == 1 || d8 == 2 || d8 == 4 || d8 == 8 || d8 == 16)
                       : h.colourType == 3 ? (d8 == 1 || d8 == 2 || d8 == 4 || d8 == 8)
                                           : (d8 == 8 || d8 == 16);
    if (!depthOk) {
        why = "a bit depth of " + std::to_string(d8) + " does not go with colour type " + std::to_string(h.colourType);
        return false;
    }
    if (d[10] != 0 || d[11] != 0 || h.interlace > 1) {
        why = "it uses an unknown compression, filter or interlace method";
        return false;
    }
    h.bitsPerPixel = h.channels * h.depth;
    return true;
}

// The seven passes of Adam7 (first column, first row, steps), or the whole
// picture as one pass when not interlaced.
struct Pass { uint32_t x0, y0, dx, dy; };
const Pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
const Pass wholePicture = {0, 0, 1, 1};

// Columns or rows of the picture that fall in a pass, rounded up: size 10, start 4, step 8 gives
// (6 + 7) / 8 = 1. A picture that ends before the pass starts gives 0; without that test the
// unsigned subtraction would wrap.
uint32_t PassCount(uint32_t size, uint32_t start, uint32_t step)
{
    return size > start ? (size - start + step - 1) / step : 0;
}

// Each row is padded to a whole byte: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The filter
// byte is not counted. The product is taken in 64 bits because a wide row's bit count does not fit
// in 32.
size_t RowBytes(uint64_t pixels, int bitsPerPixel)
{
    return size_t((pixels * uint64_t(bitsPerPixel) + 7) / 8);
}

// The decoded image data of all passes, or an error.  Stops inflating once
// the expected size is reached, so a zip bomb costs no more than that.
struct Inflater {
    // Holds memory of zlib's between Feed calls, so an Inflater must stay where it is: a copy
    // would share that memory with the original.
    z_stream z = {};
    std::vector<unsigned char> data;
    bool started = false, ended = false;
    // inflateEnd may only follow a successful inflateInit, hence the flag; it stays false when the
    // resize in Start throws.
    ~Inflater() { if (started) inflateEnd(&z); }

    bool Start(size_t expected, std::string& why)
    {
        data.resize(expected);
        if (inflateInit(&z) != Z_OK) {
            why = "the decompressor could not start";
            return false;
        }
        started = true;
        z.next_out = data.data();
        z.avail_out = 0;
        return true;
    }
    // Inflates one piece of the stream. The state stays in `z` between calls, so a piece may end
    // at any byte of the stream. Input left over once the stream has ended or `data` is full is
    // ignored; too little output is not an error here, but is found by Full after the last chunk.
    bool Feed(const unsigned char* in, uint32_t size, std::string& why)
    {
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = size;
        while (z.avail_in > 0 && !ended && z.total_out < data.size()) {
            const size_t left = data.size() - size_t(z.total_out);
            // avail_out is a 32-bit count, so a larger buffer is filled in steps of at most 1 GiB,
            // and the loop comes round for the rest.
            z.avail_out = uInt(std::min<size_t>(left, 1u << 30));
            z.next_out = data.data() + z.total_out;
            const int r = inflate(&z, Z_NO_FLUSH);
            if (r == Z_STREAM_END)
                ended = true;
            else if (r != Z_OK && r != Z_BUF_ERROR) {
                why = std::string("its image data is damaged (") + (z.msg ? z.msg : "inflate failed") + ")";
                return false;
            }
            // Z_BUF_ERROR means only that inflate could make no progress. With room left in the
            // output it wants more input, which the next piece may bring, so this is not reported
            // as damage.
            if (r == Z_BUF_ERROR && z.avail_out > 0)
                break;
        }
        return true;
    }
    bool Full() const { return size_t(z.total_out) == data.size(); }
};

// Undoes the row filters in place for one pass of `count` rows, each a filter byte followed by
// `rowSize` bytes. Rows go top to bottom and bytes left to right, because each prediction uses
// bytes already restored. `bpp` is the distance in bytes to the pixel on the left, at least 1 even
// when several pixels share a byte.
bool Unfilter(unsigned char* rows, uint32_t count, size_t rowSize, size_t bpp, std::string& why)
{
    // The row above the first one counts as zeros. Each interlace pass makes its own call and so
    // starts afresh.
    std::vector<unsigned char> zeros(rowSize, 0);
    const unsigned char* prior = zeros.data();
    for (uint32_t y = 0; y < count; y++) {
        unsigned char* line = rows + size_t(y) * (rowSize + 1);
        const int filter = line[0];
        unsigned char* r = line + 1;
        if (filter > 4) {
            why = "a row has the unknown filter " + std::to_string(filter);
            return false;
        }
        for (size_t i = 0; i < rowSize; i++) {
            const int a = i >= bpp ? r[i - bpp] : 0;
            const int b = prior[i];
            const int c = i >= bpp ? prior[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = Paeth(a, b, c); break;
            default: break;
            }
            // The sum is kept modulo 256. With filter 3, a = 200 and b = 101 predict 150; a stored
            // 120 then gives 270, which is kept as 14.
            r[i] = static_cast<unsigned char>(r[i] + predicted);
        }
        prior = r;
    }
    return true;
}

// What turns samples into 0xAARRGGBB: the palette with its alphas, and the
// transparent colour of grey and RGB pictures.
struct Colours {
    std::vector<uint32_t> palette;   // 256 entries, opaque black past the file's
    bool hasKey = false;
    uint32_t key[3] = {0, 0, 0};
};

// Reads the sample numbered `index` in an unfiltered row, at its full depth. 16-bit samples have
// the high byte first; small ones are packed from the high bits down. At depth 2, index 5 starts
// at bit 10: byte 1, shift 8 - 2 - 2 = 4.
unsigned Sample(const unsigned char* row, uint64_t index, int depth)
{
    switch (depth) {
    case 16: return unsigned(row[index * 2]) << 8 | row[index * 2 + 1];
    case 8: return row[index];
    default: {
        const uint64_t bit = index * uint64_t(depth);
        const int shift = 8 - depth - int(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << depth) - 1);
    }
    }
}

// A sample of any depth as 8 bits: small depths are spread over 0..255, 16
// bits rounded to the nearest (v / 257).
uint32_t To8(unsigned v, int depth)
{
    switch (depth) {
    case 1: return v * 255;
    case 2: return v * 85;
    case 4: return v * 17;
    // Adding half the divisor rounds to the nearest: 128 gives 513 / 514 = 0, 129 gives 515 / 514
    // = 1, and 65535 gives 255.
    case 16: return (v * 2 + 257) / 514;
    default: return v;
    }
}

// `x` counts pixels within the pass's row, not columns of the picture; Expand places the result.
uint32_t PixelAt(const unsigned char* row, uint32_t x, const PngHeader& h, const Colours& c)
{
    const uint64_t first = uint64_t(x) * uint64_t(h.channels);
    unsigned s[4] = {0, 0, 0, 0};
    for (int i = 0; i < h.channels; i++)
        s[i] = Sample(row, first + uint64_t(i), h.depth);
    uint32_t r = 0, g = 0, b = 0, a = 255;
    switch (h.colourType) {
    case 0:
        r = g = b = To8(s[0], h.depth);
        // The key is compared with the sample as stored, before To8. Otherwise 16-bit values that
        // round to the same 8 bits would turn transparent along with the key.
        if (c.hasKey && s[0] == c.key[0])
            a = 0;
        break;
    case 2:
        r = To8(s[0], h.depth), g = To8(s[1], h.depth), b = To8(s[2], h.depth);
        if (c.hasKey && s[0] == c.key[0] && s[1] == c.key[1] && s[2] == c.key[2])
            a = 0;
        break;
    case 3:
        return c.palette[s[0] & 0xFF];
    case 4:
        r = g = b = To8(s[0], h.depth);
        a = To8(s[1], h.depth);
        break;
    default:
        r = To8(s[0], h.depth), g = To8(s[1], h.depth), b = To8(s[2], h.depth);
        a = To8(s[3], h.depth);
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

// PixelAt's palette has 256 entries whatever the file gave, so an index past the file's own would
// quietly come out black. This check makes it an error instead: with 3 colours at depth 2, index 3
// is refused.
bool CheckPaletteIndices(const unsigned char* row, uint32_t count, const PngHeader& h, size_t paletteSize,
                         std::string& why)
{
    for (uint32_t x = 0; x < count; x++)
        if (Sample(row, x, h.depth) >= paletteSize) {
            why = "a pixel names a colour past the end of its palette";
            return false;
        }
    return true;
}

// Walks the passes in the order their rows lie in `data`. `image.pixels` must already hold width x
// height entries, and `data` the ImageDataSize bytes, since neither is checked again here.
bool Expand(std::vector<unsigned char>& data, const PngHeader& h, const Colours& c, size_t paletteSize,
            RgbaImage& image, std::string& why)
{
    const size_t bpp = size_t(std::max(1, h.bitsPerPixel / 8));
    size_t offset = 0;
    const int passes = h.interlace ? 7 : 1;
    for (int p = 0; p < passes; p++) {
        const Pass& pass = h.interlace ? adam7[p] : wholePicture;
        const uint32_t cols = PassCount(h.width, pass.x0, pass.dx);
        const uint32_t rows = PassCount(h.height, pass.y0, pass.dy);
        // An empty pass has no bytes in the data at all, not even filter bytes. ImageDataSize
        // leaves out the same passes; the two must agree or `offset` would drift.
        if (cols == 0 || rows == 0)
            continue;
        const size_t rowSize = RowBytes(cols, h.bitsPerPixel);
        unsigned char* start = data.data() + offset;
        if (!Unfilter(start, rows, rowSize, bpp, why))
            return false;
        for (uint32_t y = 0; y < rows; y++) {
            const unsigned char* row = start + size_t(y) * (rowSize + 1) + 1;
            if (h.colourType == 3 && !CheckPaletteIndices(row, cols, h, paletteSize, why))
                return false;
            // Row y of the pass is row y0 + y * dy of the picture. In the pass {0, 4, 4, 8}, row 1
            // lands on picture row 12, and its pixels on columns 0, 4, 8 and so on.
            uint32_t* out = image.pixels.data() + size_t(pass.y0 + y * pass.dy) * h.width;
            for (uint32_t x = 0; x < cols; x++)
                out[pass.x0 + x * pass.dx] = PixelAt(row, x, h, c);
        }
        offset += size_t(rows) * (rowSize + 1);
    }
    return true;
}

// The exact number of inflated bytes the header calls for, one filter byte per row included. A 10
// x 4 picture of 1 bit, not interlaced, needs 4 * (2 + 1) = 12.
size_t ImageDataSize(const PngHeader& h)
{
    size_t total = 0;
    const int passes = h.interlace ? 7 : 1;
    for (int p = 0; p < passes; p++) {
        const Pass& pass = h.interlace ? adam7[p] : wholePicture;
        const uint32_t cols = PassCount(h.width, pass.x0, pass.dx);
        const uint32_t rows = PassCount(h.height, pass.y0, pass.dy);
        if (cols && rows)
            total += size_t(rows) * (RowBytes(cols, h.bitsPerPixel) + 1);
    }
    return total;
}

bool ReadTransparency(const unsigned char* d, uint32_t length, const PngHeader& h, Colours& c, std::string& why)
{
    switch (h.colourType) {
    case 3:
        if (length > 256) {
            why = "it has more transparency entries than colours";
            return false;
        }
        // Only the alpha byte is replaced. Entries past `length` keep the opaque alpha that
        // DecodePng filled in.
        for (uint32_t i = 0; i < length; i++)
            c.palette[i] = (c.palette[i] & 0xFFFFFF) | uint32_t(d[i]) << 24;
        return true;
    case 0:
    case 2: {
        const uint32_t need = h.colourType == 0 ? 2 : 6;
        if (length != need) {
            why = "its transparent colour has the wrong length";
            return false;
        }
        c.hasKey = true;
        // Each key sample takes two bytes, high byte first, whatever the picture's depth.
        for (uint32_t i = 0; i < need / 2; i++)
            c.key[i] = uint32_t(d[2 * i]) << 8 | d[2 * i + 1];
        return true;
    }
    default:
        return true;   // a picture with alpha has no use for it; readers ignore it
    }
}

// What the chunks read so far have said, as DecodePng walks them.
struct ChunkState {
    // `h` means nothing until sawHeader is set. sawData is set by the first image data chunk,
    // dataDone by the first other chunk after it.
    PngHeader h;
    Colours colours;
    size_t paletteSize = 0;
    Inflater inflater;
    bool sawHeader = false, sawPalette = false, sawData = false, dataDone = false;
};

// The chunk at `at`, its length checked against the file and its CRC
// against its bytes; moves `at` past it.
bool NextChunk(const unsigned char* data, size_t size, size_t& at, uint32_t& length, const unsigned char*& type,
               std::string& why)
{
    // The caller has made sure that at least 12 bytes remain: length, type and CRC. That makes
    // this read valid and keeps `size - at - 12` below from wrapping. `type` points into the
    // caller's data, with the body right after it.
    length = Big32(data + at);
    type = data + at + 4;
    if (length > MAX_CHUNK || size - at - 12 < length) {
        why = "a chunk runs past the end of the file";
        return false;
    }
    const unsigned char* body = type + 4;
    // The CRC covers the four type bytes and the body, but not the length.
    if (crc32(0, type, uInt(length + 4)) != Big32(body + length)) {
        why = "the chunk \"" + std::string(reinterpret_cast<const char*>(type), 4) + "\" is damaged (wrong CRC)";
        return false;
    }
    // `at` never passes `size`, which ReadChunks needs for its own subtraction. After the
    // signature, a 13-byte header chunk moves it from 8 to 33.
    at += 12 + size_t(length);
    return true;
}

// The limit is in bytes of decoded pixels, four to a pixel, and a picture exactly at it is
// accepted. Dividing the limit rather than multiplying the pixel count leaves nothing to overflow,
// as two 31-bit sizes fit in a 64-bit product.
bool TakeHeader(const unsigned char* body, uint32_t length, ChunkState& s, size_t maxPixelBytes, std::string& why)
{
    if (s.sawHeader) {
        why = "it has two header chunks";
        return false;
    }
    if (!ReadHeader(body, length, s.h, why))
        return false;
    s.sawHeader = true;
    // Refuse before allocating anything of the picture's size.
    if (uint64_t(s.h.width) * uint64_t(s.h.height) > uint64_t(maxPixelBytes) / 4) {
        why = "the picture is " + std::to_string(s.h.width) + " x " + std::to_string(s.h.height) +
              " pixels, more than the " + std::to_string(maxPixelBytes / 4) + " allowed";
        return false;
    }
    return true;
}

bool TakePalette(const unsigned char* body, uint32_t length, ChunkState& s, std::string& why)
{
    // Between 1 and 256 entries of three bytes, and before any image data.
    if (length % 3 != 0 || length / 3 > 256 || length == 0 || s.sawData) {
        why = "its palette is malformed";
        return false;
    }
    s.paletteSize = length / 3;
    std::vector<uint32_t>& palette = s.colours.palette;
    // The alpha already in the entry is kept, as ReadTransparency keeps the colour, so the two
    // chunks give the same result in either order.
    for (size_t i = 0; i < s.paletteSize; i++)
        palette[i] = (palette[i] & 0xFF000000u) | uint32_t(body[3 * i]) << 16 | uint32_t(body[3 * i + 1]) << 8 |
                     body[3 * i + 2];
    s.sawPalette = true;
    return true;
}

// A piece of the image data: the first one starts the decompressor.
bool TakeData(const unsigned char* body, uint32_t length, ChunkState& s, std::string& why)
{
    if (s.dataDone) {
        why = "its image data is split by other chunks";
        return false;
    }
    if (!s.sawData) {
        if (s.h.colourType == 3 && !s.sawPalette) {
            why = "it has palette colours but no palette";
            return false;
        }
        // The buffer is sized from the header here, once; later pieces only feed the stream
        // already running.
        if (!s.inflater.Start(ImageDataSize(s.h), why))
            return false;
        s.sawData = true;
    }
    return s.inflater.Feed(body, length, why);
}

// Reads one chunk into `s`; sets `end` at IEND.
bool TakeChunk(const unsigned char* type, uint32_t length, ChunkState& s, size_t maxPixelBytes, bool& end,
               std::string& why)
{
    const unsigned char* body = type + 4;
    const std::string name(reinterpret_cast<const char*>(type), 4);
    // The handlers below use the header's fields, so nothing else may come before it.
    if (!s.sawHeader && name != "IHDR") {
        why = "it does not begin with a header chunk";
        return false;
    }
    bool ok = true;
    if (name == "IHDR")
        ok = TakeHeader(body, length, s, maxPixelBytes, why);
    else if (name == "PLTE")
        ok = TakePalette(body, length, s, why);
    else if (name == "tRNS")
        ok = ReadTransparency(body, length, s.h, s.colours, why);
    else if (name == "IDAT")
        ok = TakeData(body, length, s, why);
    else if (name == "IEND") {
        end = true;
        return true;
    } else if (!(type[0] & 0x20)) {
        why = "it has the unknown critical chunk \"" + name + "\"";
        return false;
    }
    if (ok && s.sawData && name != "IDAT")
        s.dataDone = true;
    return ok;
}

// Walks the chunks after the signature until IEND, or the end of the file
// once there is image data.
bool ReadChunks(const unsigned char* data, size_t size, ChunkState& s, size_t maxPixelBytes, std::string& why)
{
    size_t at = 8;
    bool end = false;
    while (!end) {
        if (size - at < 12) {
            if (s.sawData)
                break;   // no IEND: take what is there when the image data is complete
            why = "it ends before its image data";
            return false;
        }
        uint32_t length = 0;
        const unsigned char* type = nullptr;
        if (!NextChunk(data, size, at, length, type, why) || !TakeChunk(type, length, s, maxPixelBytes, end, why))
            return false;
    }
    if (!s.sawData) {
        why = "it has no image data";
        return false;
    }
    if (!s.inflater.Full()) {
        why = "its image data ends early";
        return false;
    }
    return true;
}

} // namespace

bool DecodePng(const unsigned char* data, size_t size, RgbaImage& image, std::string& why, size_t maxPixelBytes)
{
    image = RgbaImage();
    why.clear();
    if (!data || size < 8 || std::memcmp(data, pngSignature, 8) != 0) {
        why = "it is not a PNG picture";
        return false;
    }
    try {
        ChunkState s;
        s.colours.palette.assign(256, 0xFF000000u);
        if (!ReadChunks(data, size, s, maxPixelBytes, why))
            return false;
        image.width = int(s.h.width);
        image.height = int(s.h.height);
        image.pixels.assign(size_t(s.h.width) * s.h.height, 0);
        if (!Expand(s.inflater.data, s.h, s.colours, s.paletteSize, image, why)) {
            image = RgbaImage();
            return false;
        }
    } catch (const std::bad_alloc&) {
        image = RgbaImage();
        why = "not enough memory to decode the picture";
        return false;
    }
    return true;
}
