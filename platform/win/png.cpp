// platform/win/png.cpp -- the picture of a device context, encoded as PNG
// into memory (files/SafeWrite writes it).  The encoder is our own and
// small: 8-bit RGB rows, and zlib's "stored" blocks in place of compression,
// which every PNG reader takes.
#include "platform/win32.h"

#include <string>
#include <vector>


static uint32_t Crc32(const unsigned char* data, size_t size, uint32_t crc = 0)
{
    static uint32_t table[256];
    if (!table[1])
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int k = 0; k < 8; k++)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    crc = ~crc;
    for (size_t i = 0; i < size; i++)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

static void PutBig32(std::string& out, uint32_t v)
{
    out += char(v >> 24);
    out += char(v >> 16);
    out += char(v >> 8);
    out += char(v);
}

static void PutChunk(std::string& out, const char type[4], const std::string& data)
{
    PutBig32(out, uint32_t(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutBig32(out, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// The zlib stream of `raw` in stored blocks of at most 65535 bytes.
static std::string StoredZlib(const std::string& raw)
{
    std::string out("\x78\x01", 2);
    size_t pos = 0;
    do {
        const size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        const bool last = pos + n == raw.size();
        out += char(last ? 1 : 0);
        out += char(n & 0xFF);
        out += char(n >> 8);
        out += char(~n & 0xFF);
        out += char((~n >> 8) & 0xFF);
        out.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

static std::string lastPngError;

LPCSTR LastPngError() { return lastPngError.c_str(); }

static BOOL Fail(const std::string& why)
{
    lastPngError = why;
    return FALSE;
}

BOOL EncodePng(HDC hdc, std::string* png)
{
    lastPngError.clear();
    BITMAP bm = {};
    HGDIOBJ held = HoldsPicture(hdc) ? GetCurrentObject(hdc, OBJ_BITMAP) : nullptr;
    if (!held || !png || !GetObjectA(held, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return Fail("there is no picture to write");
    const int width = bm.bmWidth, height = bm.bmHeight;

    // Copy the picture into a 32-bit top-down section to read its pixels:
    // a bitmap selected into a context cannot be read with GetDIBits.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return Fail("not enough memory for the picture");
    HDC copy = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(copy, section);
    BitBlt(copy, 0, 0, width, height, hdc, 0, 0, SRCCOPY);
    GdiFlush();

    std::string raw;
    raw.reserve(size_t(height) * (1 + size_t(width) * 3));
    const unsigned char* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; y++) {
        raw += '\0';   // filter: none
        const unsigned char* row = pixels + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; x++) {
            raw += char(row[x * 4 + 2]);   // BGRX in memory
            raw += char(row[x * 4 + 1]);
            raw += char(row[x * 4 + 0]);
        }
    }
    SelectObject(copy, old);
    DeleteDC(copy);
    DeleteObject(section);

    std::string header;
    PutBig32(header, uint32_t(width));
    PutBig32(header, uint32_t(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);   // 8-bit RGB, no interlace

    std::string& file = *png;
    file.assign("\x89PNG\r\n\x1a\n", 8);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", StoredZlib(raw));
    PutChunk(file, "IEND", std::string());
    return TRUE;
}
