// make_art -- draws the editor's pictures and the demo files from code.
//
// Every picture the editor shows out of the box is made here, pixel by pixel,
// so the repository carries no binary art of unknown origin and the art can
// be changed by editing numbers.  The program writes:
//
//   images/MapArea.bmp, images/MapAreaMask.bmp   the canvas background
//   images/Edit.bmp, images/EditMask.bmp         the two edit-tool buttons
//   res/harrow.cur, res/hmove.cur, res/RadIraz.ico
//   examples/demo.til + demo_tiles.bmp + demo_tiles_mask.bmp
//   examples/demo.anm + demo_anim.bmp + demo_anim_mask.bmp
//   examples/demo.lvl
//
// Usage:  make_art [ROOT]                 write everything under ROOT (default ".")
//         make_art --preview OUT [ROOT]   also write OUT, a mock of the editor window
//
// Output is deterministic: the same bytes on every run.
//
// Every image is drawn as colour plus alpha and split on the way out into an
// image strip and a mask strip: the editor draws a frame by ANDing the mask
// and then ORing the image, so a transparent pixel must be white in the mask
// and black in the image, and an opaque pixel black in the mask.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

Rgba rgb(int r, int g, int b, int a = 255)
{
    auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return Rgba{c(r), c(g), c(b), c(a)};
}

const Rgba kClear{};

Rgba mix(Rgba p, Rgba q, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    auto m = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
    return rgb(m(p.r, q.r), m(p.g, q.g), m(p.b, q.b), m(p.a, q.a));
}

// Scales the colour (not the alpha) by f: f < 1 darkens, f > 1 lightens.
Rgba scale(Rgba c, double f)
{
    auto s = [f](int v) { return static_cast<int>(std::lround(v * f)); };
    return rgb(s(c.r), s(c.g), s(c.b), c.a);
}

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgba> px;

    Picture(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height) {}

    bool has(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgba get(int x, int y) const { return has(x, y) ? px[static_cast<size_t>(y) * w + x] : kClear; }
    bool opaque(int x, int y) const { return get(x, y).a >= 128; }

    void set(int x, int y, Rgba c)
    {
        if (has(x, y))
            px[static_cast<size_t>(y) * w + x] = c;
    }

    // Lays c over the pixel with c's alpha times cover ("over" compositing).
    void blend(int x, int y, Rgba c, double cover = 1.0)
    {
        if (!has(x, y) || cover <= 0.0)
            return;
        Rgba& d = px[static_cast<size_t>(y) * w + x];
        double sa = c.a / 255.0 * std::min(cover, 1.0);
        double da = d.a / 255.0;
        double oa = sa + da * (1.0 - sa);
        if (oa <= 0.0) {
            d = kClear;
            return;
        }
        auto ch = [&](int s, int t) {
            return static_cast<int>(std::lround((s * sa + t * da * (1.0 - sa)) / oa));
        };
        d = rgb(ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<int>(std::lround(oa * 255.0)));
    }

    // Copies src with its top-left corner at (ox, oy), replacing pixels.
    void paste(const Picture& src, int ox, int oy)
    {
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w; ++x)
                set(ox + x, oy + y, src.get(x, y));
    }
};

void fillRect(Picture& p, int x0, int y0, int x1, int y1, Rgba c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p.set(x, y, c);
}

// Paints the region where inside(x, y) holds, within the box [x0,x1) x [y0,y1),
// sampling each pixel 4 x 4 times so that edges inside the picture are smooth.
// colour(x, y) gives the colour at a pixel centre.
template <class Inside, class Colour>
void paintShaded(Picture& p, int x0, int y0, int x1, int y1, Inside inside, Colour colour)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0))
                        ++hits;
            if (hits)
                p.blend(x, y, colour(x + 0.5, y + 0.5), hits / 16.0);
        }
}

template <class Inside>
void paint(Picture& p, int x0, int y0, int x1, int y1, Inside inside, Rgba c)
{
    paintShaded(p, x0, y0, x1, y1, inside, [c](double, double) { return c; });
}

// Pixels at the edge of a drawn shape come out partly covered; the mask has
// only in or out, so settle every pixel: at least half covered is opaque.
void hardenAlpha(Picture& p)
{
    for (Rgba& c : p.px)
        c.a = c.a >= 128 ? 255 : 0;
}

// Rings every opaque shape with a one-pixel line of colour c, so that items
// read on any background.
void outline(Picture& p, Rgba c, bool diagonals = false)
{
    Picture src = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (src.opaque(x, y))
                continue;
            bool touch = src.opaque(x - 1, y) || src.opaque(x + 1, y) || src.opaque(x, y - 1) || src.opaque(x, y + 1);
            if (diagonals)
                touch = touch || src.opaque(x - 1, y - 1) || src.opaque(x + 1, y - 1) || src.opaque(x - 1, y + 1) ||
                        src.opaque(x + 1, y + 1);
            if (touch)
                p.set(x, y, c);
        }
}

// Shape tests, in picture coordinates.
auto roundRect(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1)
            return false;
        double cx = std::clamp(x, x0 + r, x1 - r);
        double cy = std::clamp(y, y0 + r, y1 - r);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
    };
}

auto ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

struct Pt {
    double x, y;
};

bool inPolygon(const std::vector<Pt>& poly, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

auto polygon(std::vector<Pt> poly)
{
    return [poly](double x, double y) { return inPolygon(poly, x, y); };
}

// Integer hash noise: the same numbers on every machine, unlike rand().
uint32_t hash3(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double noise(int x, int y, int seed)
{
    return (hash3(x, y, seed) & 0xffffu) / 65535.0;
}

// Draws a picture given as rows of characters, one pixel per character, with
// the colours of a small key; characters not in the key stay untouched.
struct Key {
    char ch;
    Rgba c;
};

void drawRows(Picture& p, int ox, int oy, const std::vector<std::string>& rows, const std::vector<Key>& keys, int zoom = 1)
{
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            for (const Key& k : keys)
                if (rows[y][x] == k.ch)
                    fillRect(p, ox + static_cast<int>(x) * zoom, oy + static_cast<int>(y) * zoom,
                             ox + static_cast<int>(x + 1) * zoom, oy + static_cast<int>(y + 1) * zoom, k.c);
}

// ---------------------------------------------------------------------------
// File writers
// ---------------------------------------------------------------------------

class Bytes {
public:
    void u8(unsigned v) { data_.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v)
    {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xffff);
        u16(v >> 16);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void pad(size_t to)
    {
        while (data_.size() % to)
            u8(0);
    }
    void append(const Bytes& b) { data_.insert(data_.end(), b.data_.begin(), b.data_.end()); }
    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }

private:
    std::vector<uint8_t> data_;
};

bool failed = false;

void writeFile(const std::string& path, const std::vector<uint8_t>& data)
{
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) {
        std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
        failed = true;
    }
}

void writeText(const std::string& path, const std::string& text)
{
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The 40-byte BITMAPINFOHEADER, with no compression.
void infoHeader(Bytes& b, int w, int h, int bits, uint32_t imageSize, uint32_t paletteSize)
{
    b.u32(40);
    b.i32(w);
    b.i32(h);
    b.u16(1);
    b.u16(bits);
    b.u32(0);
    b.u32(imageSize);
    b.i32(2835);  // 72 dots per inch
    b.i32(2835);
    b.u32(paletteSize);
    b.u32(paletteSize);
}

// BMP with the 14-byte file header; rows bottom-up, each padded to 4 bytes.
std::vector<uint8_t> bmpFile(int w, int h, int bits, const Bytes& palette, const Bytes& pixels, uint32_t colours)
{
    Bytes b;
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
    b.u8('B');
    b.u8('M');
    b.u32(offset + static_cast<uint32_t>(pixels.size()));
    b.u16(0);
    b.u16(0);
    b.u32(offset);
    infoHeader(b, w, h, bits, static_cast<uint32_t>(pixels.size()), colours);
    b.append(palette);
    b.append(pixels);
    return b.data();
}

// An image strip in the form the editor loads: opaque pixels in colour,
// transparent pixels black.
struct Strip {
    int w = 0, h = 0;
    std::vector<uint32_t> image;  // 0xRRGGBB
    std::vector<uint8_t> white;   // mask: 1 where transparent
};

Strip split(const Picture& p)
{
    Strip s;
    s.w = p.w;
    s.h = p.h;
    for (const Rgba& c : p.px) {
        bool shown = c.a >= 128;
        s.image.push_back(shown ? (uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b) : 0u);
        s.white.push_back(shown ? 0 : 1);
    }
    return s;
}

std::vector<uint8_t> bmp24(int w, int h, const std::vector<uint32_t>& image)
{
    Bytes px;
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            uint32_t c = image[static_cast<size_t>(y) * w + x];
            px.u8(c & 0xff);
            px.u8((c >> 8) & 0xff);
            px.u8((c >> 16) & 0xff);
        }
        px.pad(4);
    }
    return bmpFile(w, h, 24, Bytes(), px, 0);
}

std::vector<uint8_t> bmp1(int w, int h, const std::vector<uint8_t>& white)
{
    Bytes palette;
    palette.u32(0x00000000);  // index 0: black
    palette.u32(0x00ffffff);  // index 1: white
    Bytes px;
    for (int y = h - 1; y >= 0; --y) {
        unsigned byte = 0;
        for (int x = 0; x < w; ++x) {
            byte = byte << 1 | white[static_cast<size_t>(y) * w + x];
            if (x % 8 == 7) {
                px.u8(byte);
                byte = 0;
            }
        }
        if (w % 8)
            px.u8(byte << (8 - w % 8));
        px.pad(4);
    }
    return bmpFile(w, h, 1, palette, px, 2);
}

void writeStrip(const std::string& root, const std::string& image, const std::string& mask, const Strip& s)
{
    writeFile(root + "/" + image, bmp24(s.w, s.h, s.image));
    writeFile(root + "/" + mask, bmp1(s.w, s.h, s.white));
}

// Icon and cursor files: an ICONDIR, one entry per image, then each image as
// a 32-bit BGRA DIB (height doubled) followed by its 1-bit AND mask.  In a
// cursor the entry's planes and bit-count fields hold the hot spot.
struct IconImage {
    Picture pic;
    int hotX = 0, hotY = 0;
};

std::vector<uint8_t> iconFile(const std::vector<IconImage>& images, bool cursor)
{
    std::vector<Bytes> bodies;
    for (const IconImage& im : images) {
        const Picture& p = im.pic;
        int maskRow = ((p.w + 31) / 32) * 4;
        Bytes b;
        infoHeader(b, p.w, p.h * 2, 32, static_cast<uint32_t>(p.w * p.h * 4 + maskRow * p.h), 0);
        // Colour and alpha.
        for (int y = p.h - 1; y >= 0; --y)
            for (int x = 0; x < p.w; ++x) {
                Rgba c = p.get(x, y);
                if (c.a == 0)
                    c = kClear;
                b.u8(c.b);
                b.u8(c.g);
                b.u8(c.r);
                b.u8(c.a);
            }
        // AND mask: 1 where the pixel is fully transparent.
        for (int y = p.h - 1; y >= 0; --y) {
            size_t start = b.size();
            unsigned byte = 0;
            for (int x = 0; x < p.w; ++x) {
                byte = byte << 1 | (p.get(x, y).a == 0 ? 1u : 0u);
                if (x % 8 == 7) {
                    b.u8(byte);
                    byte = 0;
                }
            }
            if (p.w % 8)
                b.u8(byte << (8 - p.w % 8));
            while (b.size() - start < static_cast<size_t>(maskRow))
                b.u8(0);
        }
        bodies.push_back(b);
    }

    Bytes f;
    f.u16(0);
    f.u16(cursor ? 2 : 1);
    f.u16(static_cast<unsigned>(images.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        const IconImage& im = images[i];
        f.u8(im.pic.w >= 256 ? 0 : im.pic.w);
        f.u8(im.pic.h >= 256 ? 0 : im.pic.h);
        f.u8(0);  // no palette
        f.u8(0);
        f.u16(cursor ? im.hotX : 1);
        f.u16(cursor ? im.hotY : 32);
        f.u32(static_cast<uint32_t>(bodies[i].size()));
        f.u32(offset);
        offset += static_cast<uint32_t>(bodies[i].size());
    }
    for (const Bytes& b : bodies)
        f.append(b);
    return f.data();
}

// ---------------------------------------------------------------------------
// Layout shared by the pictures and the demo files
// ---------------------------------------------------------------------------

constexpr int kCanvasX = 100, kCanvasY = 29, kCanvasW = 455, kCanvasH = 255;
constexpr int kMargin = 4;  // blocks may start 4 pixels inside the canvas edge
constexpr int kCell = 32;
// The grid lines run along the left and bottom edges of the area in which a
// 32 x 32 block can be placed, so a ground row at the bottom and columns from
// the left edge sit exactly on it.
constexpr int kGridX = kMargin;                        // canvas-local x of a grid line (4)
constexpr int kGridY = (kCanvasH - kMargin) % kCell;  // canvas-local y of a grid line (27)

constexpr int kButtonW = 51, kButtonH = 30;
constexpr int kTile = 32;
constexpr int kPaletteX = 624, kPaletteStep = 36;
constexpr int kAnimSize = 48;

enum TileKind {
    kGrass = 1,
    kDirt,
    kBrick,
    kStone,
    kCrate,
    kWater,
    kSpike,
    kBox,
    kCoin,
    kGem,
    kHeart,
    kStar,
    kTileCount = kStar
};

// ---------------------------------------------------------------------------
// Canvas background
// ---------------------------------------------------------------------------

Picture drawCanvas()
{
    Picture p(kCanvasW, kCanvasH);
    const Rgba top = rgb(13, 17, 30), bottom = rgb(20, 25, 42);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            Rgba c = mix(top, bottom, double(y) / (p.h - 1));
            // a faint vignette keeps the eye in the middle
            double dx = (x - p.w / 2.0) / (p.w / 2.0), dy = (y - p.h / 2.0) / (p.h / 2.0);
            c = scale(c, 1.06 - 0.12 * (dx * dx + dy * dy) / 2.0);
            p.set(x, y, c);
        }

    // The 32-pixel grid: thin lines, slightly brighter dots where they cross.
    const Rgba line = rgb(29, 36, 58), cross = rgb(46, 56, 86);
    auto onGridX = [](int x) { return (x - kGridX) % kCell == 0; };
    auto onGridY = [](int y) { return ((y - kGridY) % kCell + kCell) % kCell == 0; };
    for (int y = kMargin; y < p.h - kMargin; ++y)
        for (int x = kMargin; x < p.w - kMargin; ++x) {
            bool gx = onGridX(x), gy = onGridY(y);
            if (gx || gy)
                p.set(x, y, line);
        }
    for (int y = kMargin; y < p.h - kMargin; ++y)
        for (int x = kMargin; x < p.w - kMargin; ++x)
            if (onGridX(x) && onGridY(y)) {
                p.set(x, y, cross);
                p.set(x - 1, y, mix(line, cross, 0.5));
                p.set(x + 1, y, mix(line, cross, 0.5));
                p.set(x, y - 1, mix(line, cross, 0.5));
                p.set(x, y + 1, mix(line, cross, 0.5));
            }

    // The border covers the 4-pixel margin where no block can go: a light
    // outer line, a steel band and a dark inner line.
    const Rgba outer = rgb(104, 122, 164), band = rgb(48, 58, 86), inner = rgb(6, 8, 14);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            int d = std::min(std::min(x, y), std::min(p.w - 1 - x, p.h - 1 - y));
            if (d == 0)
                p.set(x, y, outer);
            else if (d < 3)
                p.set(x, y, mix(band, outer, y < p.h / 2 ? 0.15 : 0.0));
            else if (d == 3)
                p.set(x, y, inner);
        }
    // Rounded corners: the pixels cut off are transparent.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            if (x + y < 2) {
                p.set(x, y, kClear);
                p.set(p.w - 1 - x, y, kClear);
                p.set(x, p.h - 1 - y, kClear);
                p.set(p.w - 1 - x, p.h - 1 - y, kClear);
            }
    p.set(1, 1, outer);
    p.set(p.w - 2, 1, outer);
    p.set(1, p.h - 2, outer);
    p.set(p.w - 2, p.h - 2, outer);
    return p;
}

// ---------------------------------------------------------------------------
// Edit-tool buttons
// ---------------------------------------------------------------------------

// The button face covers x 0..48 and y 0..27 of its 51 x 30 frame; the last
// two columns and rows stay transparent.  The held tool is cut from the strip
// in 50 x 29 frames at x 0 and 50, so both cuts hold a whole face, and the
// second button, drawn one row over the first, leaves a gap between them.
constexpr int kFaceW = 49, kFaceH = 28;

Picture drawButtonFace()
{
    Picture p(kButtonW, kButtonH);
    auto face = roundRect(0, 0, kFaceW, kFaceH, 4.5);
    auto inner = roundRect(1, 1, kFaceW - 1, kFaceH - 1, 3.5);
    paint(p, 0, 0, kFaceW, kFaceH, face, rgb(12, 14, 22));
    paintShaded(p, 0, 0, kFaceW, kFaceH, inner, [](double, double y) {
        return mix(rgb(84, 96, 128), rgb(42, 48, 68), (y - 1) / (kFaceH - 2));
    });
    // top highlight and bottom shade, inside the dark rim
    for (int x = 3; x < kFaceW - 3; ++x) {
        p.set(x, 1, rgb(140, 154, 190));
        p.set(x, kFaceH - 2, rgb(34, 38, 54));
    }
    hardenAlpha(p);
    return p;
}

Picture drawEraserButton()
{
    Picture p = drawButtonFace();
    // A tilted eraser: pink rubber end at the lower left, blue sleeve.
    const double cx = 24.5, cy = 13.0, len = 12.0, half = 5.0;
    const double ca = std::cos(-0.52), sa = std::sin(-0.52);
    auto local = [=](double x, double y, double& u, double& v) {
        double dx = x - cx, dy = y - cy;
        u = dx * ca + dy * sa;
        v = -dx * sa + dy * ca;
    };
    // shadow on the button face
    paint(p, 0, 0, kFaceW, kFaceH,
          [&](double x, double y) {
              double u, v;
              local(x - 1.5, y - 2.0, u, v);
              return std::fabs(u) <= len && std::fabs(v) <= half;
          },
          rgb(20, 22, 32, 150));
    paint(p, 0, 0, kFaceW, kFaceH,
          [&](double x, double y) {
              double u, v;
              local(x, y, u, v);
              return std::fabs(u) <= len + 1.0 && std::fabs(v) <= half + 1.0;
          },
          rgb(18, 16, 26));
    paintShaded(
        p, 0, 0, kFaceW, kFaceH,
        [&](double x, double y) {
            double u, v;
            local(x, y, u, v);
            return std::fabs(u) <= len && std::fabs(v) <= half;
        },
        [&](double x, double y) {
            double u, v;
            local(x, y, u, v);
            bool rubber = u < -2.0;
            Rgba lit = rubber ? rgb(255, 150, 170) : rgb(170, 205, 255);
            Rgba mid = rubber ? rgb(236, 98, 128) : rgb(88, 140, 230);
            Rgba dark = rubber ? rgb(176, 58, 92) : rgb(52, 90, 170);
            if (std::fabs(u + 2.0) < 0.8)
                return rgb(30, 34, 52);  // seam between rubber and sleeve
            if (v < -2.2)
                return lit;
            return mix(mid, dark, (v + 2.2) / 7.2);
        });
    // crumbs below the rubber end
    const Rgba crumb = rgb(230, 200, 210);
    p.set(7, 23, crumb);
    p.set(10, 24, crumb);
    p.set(9, 22, scale(crumb, 0.8));
    p.set(13, 24, scale(crumb, 0.8));
    hardenAlpha(p);
    return p;
}

Picture drawSelectButton()
{
    Picture p = drawButtonFace();
    // A dashed selection frame ("marching ants") ...
    const int x0 = 9, y0 = 5, x1 = 36, y1 = 21;
    auto ant = [&](int x, int y, int step) {
        p.set(x, y, (step / 3) % 2 ? rgb(18, 20, 30) : rgb(236, 240, 250));
    };
    int step = 0;
    for (int x = x0; x < x1; ++x)
        ant(x, y0, step++);
    for (int y = y0; y < y1; ++y)
        ant(x1, y, step++);
    for (int x = x1; x > x0; --x)
        ant(x, y1, step++);
    for (int y = y1; y > y0; --y)
        ant(x0, y, step++);
    // ... with a faint tint inside ...
    for (int y = y0 + 1; y < y1; ++y)
        for (int x = x0 + 1; x < x1; ++x)
            p.blend(x, y, rgb(120, 170, 255), 0.16);
    // ... and a small arrow pointer over its lower right corner.
    drawRows(p, 29, 13,
             {"X", "XX", "X.X", "X..X", "X...X", "X....X", "X.....X", "X..XXXX", "X.X", "XX", "X"},
             {{'X', rgb(14, 14, 20)}, {'.', rgb(255, 255, 255)}});
    hardenAlpha(p);
    return p;
}

// ---------------------------------------------------------------------------
// Demo tiles, 32 x 32 each
// ---------------------------------------------------------------------------

Rgba dirtColour(int x, int y)
{
    const Rgba base = rgb(118, 74, 44);
    double clump = noise(x / 4, y / 4, 11);
    Rgba c = scale(base, 0.9 + 0.18 * clump);
    double n = noise(x, y, 12);
    if (n < 0.07)
        c = rgb(86, 52, 30);
    else if (n > 0.95)
        c = rgb(150, 102, 64);
    return c;
}

// Four small stones at hashed places with y from top down to the tile's foot.
void dirtPebbles(Picture& p, int seed, int top)
{
    for (int i = 0; i < 4; ++i) {
        int px = 3 + static_cast<int>(hash3(i, 1, seed) % 26);
        int py = top + static_cast<int>(hash3(i, 2, seed) % static_cast<uint32_t>(kTile - 3 - top));
        p.set(px, py, rgb(150, 128, 108));
        p.set(px + 1, py, rgb(128, 108, 92));
        p.set(px, py + 1, rgb(96, 70, 52));
        p.set(px + 1, py + 1, rgb(80, 56, 38));
    }
}

Picture tileGrass()
{
    Picture p(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            p.set(x, y, dirtColour(x, y));
    dirtPebbles(p, 1, 12);
    // grass hangs over the dirt in uneven tufts
    static const int depth[kTile] = {7, 8, 9, 8, 7, 7, 8, 10, 11, 9, 8, 7, 7, 8, 9, 8,
                                     7, 8, 10, 9, 8, 7, 7, 9, 10, 11, 9, 8, 7, 7, 8, 8};
    for (int x = 0; x < kTile; ++x) {
        int d = depth[x];
        for (int y = 0; y <= d; ++y) {
            Rgba c = rgb(82, 170, 66);
            if (y == 0)
                c = rgb(160, 230, 110);
            else if (y == 1)
                c = rgb(124, 210, 90);
            else if (y == d)
                c = rgb(46, 112, 44);
            else if (y == d - 1)
                c = rgb(62, 140, 54);
            else if (noise(x, y, 21) > 0.8)
                c = rgb(100, 190, 76);
            p.set(x, y, c);
        }
        p.set(x, d + 1, scale(p.get(x, d + 1), 0.7));  // shadow under the grass
    }
    return p;
}

Picture tileDirt()
{
    Picture p(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x)
            p.set(x, y, dirtColour(x, y));
    dirtPebbles(p, 2, 3);
    return p;
}

Picture tileBrick()
{
    Picture p(kTile, kTile);
    const Rgba mortar = rgb(64, 44, 42);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            int course = y / 8, ry = y % 8;
            int shift = course % 2 ? 8 : 0;
            int bx = (x + shift) % 16;
            if (ry == 7 || bx == 15) {
                p.set(x, y, mortar);
                continue;
            }
            int brick = (x + shift) / 16 + course * 3;
            Rgba c = scale(rgb(178, 76, 54), 0.9 + 0.16 * noise(brick, course, 31));
            if (ry == 0 || bx == 0)
                c = scale(c, 1.25);
            else if (ry == 6 || bx == 14)
                c = scale(c, 0.75);
            else if (noise(x, y, 32) > 0.9)
                c = scale(c, 0.88);
            p.set(x, y, c);
        }
    return p;
}

Picture tileStone()
{
    Picture p(kTile, kTile);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            Rgba c = scale(rgb(124, 130, 146), 0.94 + 0.1 * noise(x / 2, y / 2, 41));
            if (noise(x, y, 42) > 0.93)
                c = scale(c, 0.85);
            int edge = std::min(x, y), far = std::max(x, y);
            if (far == kTile - 1)
                c = rgb(44, 46, 58);
            else if (x >= kTile - 3 || y >= kTile - 3)
                c = rgb(86, 90, 106);
            else if (edge == 0)
                c = rgb(196, 200, 214);
            else if (edge < 3)
                c = rgb(164, 170, 186);
            p.set(x, y, c);
        }
    // a small crack
    const int crack[][2] = {{9, 8}, {10, 9}, {10, 10}, {11, 11}, {12, 11}, {13, 12}, {13, 13}, {12, 14}};
    for (const auto& c : crack) {
        p.set(c[0], c[1], rgb(70, 72, 86));
        p.set(c[0] + 1, c[1], rgb(150, 156, 172));
    }
    return p;
}

Picture tileCrate()
{
    Picture p(kTile, kTile);
    const Rgba rim = rgb(66, 38, 18), board = rgb(200, 142, 72), plank = rgb(166, 108, 54);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            int edge = std::min(std::min(x, y), std::min(kTile - 1 - x, kTile - 1 - y));
            Rgba c;
            if (edge == 0)
                c = rim;
            else if (edge < 4) {
                c = board;
                if (edge == 1 && (x == 1 || y == 1))
                    c = scale(board, 1.15);  // light catches the top and left
                if (edge == 3)
                    c = scale(board, 0.78);
            } else {
                c = scale(plank, 0.94 + 0.12 * noise(x / 6, y, 51));
                if ((y - 4) % 6 == 5)
                    c = scale(plank, 0.7);  // gaps between planks
            }
            p.set(x, y, c);
        }
    // a diagonal brace from lower left to upper right
    paint(p, 4, 4, kTile - 4, kTile - 4,
          [](double x, double y) { return std::fabs((x - 4) - (kTile - 4 - y)) < 3.6; }, rim);
    paint(p, 4, 4, kTile - 4, kTile - 4,
          [](double x, double y) { return std::fabs((x - 4) - (kTile - 4 - y)) < 2.4; }, board);
    paint(p, 4, 4, kTile - 4, kTile - 4,
          [](double x, double y) { return (x - 4) - (kTile - 4 - y) < -0.6 && (x - 4) - (kTile - 4 - y) > -2.2; },
          scale(board, 1.15));
    // a nail in each corner of the frame: a bright head over a dark pixel
    for (int nx : {2, kTile - 3})
        for (int ny : {2, kTile - 3}) {
            p.set(nx, ny, rgb(200, 200, 210));
            p.set(nx, ny + 1, rgb(90, 90, 100));
        }
    hardenAlpha(p);
    return p;
}

Picture tileWater()
{
    Picture p(kTile, kTile);
    const double pi = 3.14159265358979;
    for (int x = 0; x < kTile; ++x) {
        double crest = 3.0 + 1.6 * std::sin(2 * pi * (x + 0.5) / 16.0);
        int top = static_cast<int>(std::lround(crest));
        for (int y = top; y < kTile; ++y) {
            Rgba c = mix(rgb(44, 120, 214), rgb(20, 62, 160), double(y - top) / (kTile - top));
            if (y == top)
                c = rgb(210, 236, 255);
            else if (y == top + 1)
                c = rgb(110, 180, 245);
            p.set(x, y, c);
        }
    }
    // sparkles: short light dashes on the surface
    const int dash[][3] = {{4, 10, 5}, {19, 15, 4}, {9, 21, 3}, {24, 26, 5}, {14, 29, 3}};
    for (const auto& d : dash)
        for (int i = 0; i < d[2]; ++i)
            p.set(d[0] + i, d[1], mix(p.get(d[0] + i, d[1]), rgb(150, 200, 255), 0.6));
    return p;
}

Picture tileSpike()
{
    Picture p(kTile, kTile);
    // three steel spikes on a base plate
    for (int k = 0; k < 3; ++k) {
        double cx = 5.5 + k * 10.5, hw = 4.8, tip = 5.0, base = 25.0;
        auto spike = polygon({{cx, tip}, {cx + hw, base}, {cx - hw, base}});
        paintShaded(p, 0, 0, kTile, kTile, spike, [cx](double x, double y) {
            Rgba c = x < cx ? rgb(214, 220, 232) : rgb(124, 130, 148);
            if (y < 9.0)
                c = mix(rgb(255, 255, 255), c, (y - 5.0) / 4.0);
            return c;
        });
    }
    hardenAlpha(p);
    for (int y = 25; y < 31; ++y)
        for (int x = 1; x < kTile - 1; ++x) {
            Rgba c = rgb(96, 100, 116);
            if (y == 25)
                c = rgb(176, 182, 198);
            else if (y == 30)
                c = rgb(60, 62, 76);
            if ((x == 4 || x == kTile - 5) && y == 28)
                c = rgb(200, 204, 216);  // rivets
            p.set(x, y, c);
        }
    outline(p, rgb(30, 30, 40));
    return p;
}

Picture tileBox()
{
    Picture p(kTile, kTile);
    const Rgba gold = rgb(236, 172, 46);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            int edge = std::min(std::min(x, y), std::min(kTile - 1 - x, kTile - 1 - y));
            Rgba c = scale(gold, 0.96 + 0.06 * noise(x / 3, y / 3, 71));
            if (edge == 0)
                c = rgb(96, 58, 14);
            else if (edge < 3 && (x < 3 || y < 3))
                c = rgb(255, 222, 124);
            else if (edge < 3)
                c = rgb(178, 112, 24);
            p.set(x, y, c);
        }
    for (int nx : {4, kTile - 6})
        for (int ny : {4, kTile - 6}) {
            p.set(nx, ny, rgb(120, 72, 16));
            p.set(nx + 1, ny, rgb(150, 92, 20));
            p.set(nx, ny + 1, rgb(150, 92, 20));
            p.set(nx + 1, ny + 1, rgb(255, 230, 150));
        }
    const std::vector<std::string> mark = {".XXXX.", "XX..XX", "....XX", "...XX.", "..XX..", "..XX..", "......", "..XX..",
                                           "..XX.."};
    drawRows(p, 11, 8, mark, {{'X', rgb(120, 66, 12)}}, 2);
    drawRows(p, 10, 7, mark, {{'X', rgb(255, 250, 232)}}, 2);
    return p;
}

Picture tileCoin()
{
    Picture p(kTile, kTile);
    const double c = 16.0;
    paint(p, 0, 0, kTile, kTile, ellipse(c, c, 12.4, 12.4), rgb(90, 54, 8));
    paint(p, 0, 0, kTile, kTile, ellipse(c, c, 11.3, 11.3), rgb(198, 124, 20));
    paintShaded(p, 0, 0, kTile, kTile, ellipse(c, c, 10.0, 10.0), [c](double x, double y) {
        return mix(rgb(255, 226, 90), rgb(232, 160, 30), ((x - c) + (y - c)) / 28.0 + 0.5);
    });
    paint(p, 0, 0, kTile, kTile,
          [c](double x, double y) {
              double r = std::hypot(x - c, y - c);
              return r > 7.2 && r < 8.3;
          },
          rgb(214, 144, 26));
    // the shine, an arc at the upper left
    paint(p, 0, 0, kTile, kTile,
          [c](double x, double y) {
              double r = std::hypot(x - c, y - c);
              return r > 8.6 && r < 9.8 && x < c - 1 && y < c - 1;
          },
          rgb(255, 246, 190));
    // the slot in the middle
    fillRect(p, 15, 11, 18, 21, rgb(204, 134, 22));
    fillRect(p, 15, 11, 16, 21, rgb(255, 238, 150));
    hardenAlpha(p);
    return p;
}

Picture tileGem()
{
    Picture p(kTile, kTile);
    // a cut gem: table, crown and pavilion facets
    const Pt tl{10, 6}, tr{22, 6}, r{28, 12}, l{4, 12}, bottom{16, 28}, il{12, 12}, ir{20, 12};
    const Rgba light = rgb(196, 248, 255), mid = rgb(86, 206, 238), dark = rgb(34, 130, 196), deep = rgb(22, 86, 156);
    paint(p, 0, 0, kTile, kTile, polygon({tl, tr, r, bottom, l}), mid);
    paint(p, 0, 0, kTile, kTile, polygon({tl, tr, ir, il}), light);            // table
    paint(p, 0, 0, kTile, kTile, polygon({tl, il, l}), mix(light, mid, 0.5));  // crown left
    paint(p, 0, 0, kTile, kTile, polygon({tr, r, ir}), dark);                  // crown right
    paint(p, 0, 0, kTile, kTile, polygon({l, il, bottom}), mid);               // pavilion
    paint(p, 0, 0, kTile, kTile, polygon({il, ir, bottom}), mix(mid, dark, 0.4));
    paint(p, 0, 0, kTile, kTile, polygon({ir, r, bottom}), deep);
    hardenAlpha(p);
    p.set(12, 8, rgb(255, 255, 255));
    p.set(13, 8, rgb(255, 255, 255));
    p.set(12, 9, rgb(255, 255, 255));
    outline(p, rgb(14, 40, 84));
    return p;
}

Picture tileHeart()
{
    Picture p(kTile, kTile);
    auto heart = [](double x, double y) {
        double u = (x - 16.0) / 10.5, v = -(y - 17.0) / 10.5;
        double a = u * u + v * v - 1.0;
        return a * a * a - u * u * v * v * v <= 0.0;
    };
    paintShaded(p, 0, 0, kTile, kTile, heart, [](double x, double y) {
        return mix(rgb(250, 80, 98), rgb(170, 26, 54), ((x - 8) + (y - 6)) / 40.0);
    });
    paint(p, 0, 0, kTile, kTile, ellipse(11.0, 12.0, 2.8, 2.1), rgb(255, 170, 180));
    hardenAlpha(p);
    p.set(10, 11, rgb(255, 240, 242));
    p.set(11, 11, rgb(255, 240, 242));
    outline(p, rgb(84, 10, 26));
    return p;
}

Picture tileStar()
{
    Picture p(kTile, kTile);
    const double pi = 3.14159265358979, cx = 16.0, cy = 17.0, outer = 13.5, inner = 6.0;
    std::vector<Pt> pts;
    for (int i = 0; i < 10; ++i) {
        double ang = -pi / 2 + i * pi / 5;
        double rr = i % 2 ? inner : outer;
        pts.push_back({cx + rr * std::cos(ang), cy + rr * std::sin(ang)});
    }
    // each arm lit on one side of its ridge
    paintShaded(p, 0, 0, kTile, kTile, polygon(pts), [=](double x, double y) {
        double ang = std::atan2(y - cy, x - cx) + pi / 2;
        double arm = std::fmod(ang + 2 * pi + pi / 5, 2 * pi / 5) - pi / 5;  // -pi/5..pi/5 around the ridge
        bool lit = (arm < 0) != (y > cy + 2.0);
        return lit ? rgb(255, 236, 110) : rgb(240, 184, 36);
    });
    hardenAlpha(p);
    // friendly eyes
    fillRect(p, 13, 14, 14, 18, rgb(60, 36, 8));
    fillRect(p, 18, 14, 19, 18, rgb(60, 36, 8));
    outline(p, rgb(120, 74, 6));
    return p;
}

std::vector<Picture> drawTiles()
{
    return {tileGrass(), tileDirt(), tileBrick(), tileStone(), tileCrate(), tileWater(),
            tileSpike(), tileBox(),  tileCoin(),  tileGem(),   tileHeart(), tileStar()};
}

Picture sideBySide(const std::vector<Picture>& frames)
{
    int w = 0, h = 0;
    for (const Picture& f : frames) {
        w += f.w;
        h = std::max(h, f.h);
    }
    Picture strip(w, h);
    int x = 0;
    for (const Picture& f : frames) {
        strip.paste(f, x, 0);
        x += f.w;
    }
    return strip;
}

// ---------------------------------------------------------------------------
// Demo animation: a slime that hops on the spot
// ---------------------------------------------------------------------------

// Played forwards and backwards in turn, the frames give squash, stand,
// stretch, rise and the top of the hop, then the same way down.
struct SlimePose {
    double w, h, lift;
};
const SlimePose kPoses[] = {{40, 21, 0}, {34, 27, 0}, {28, 33, 2}, {30, 30, 8}, {32, 28, 12}, {33, 27, 14}};

Picture drawSlime(const SlimePose& s)
{
    Picture p(kAnimSize, kAnimSize);
    const double cx = 24.0, foot = 47.0 - s.lift;  // the body rests on the frame's last row
    const double cy = foot - s.h / 2.0, rx = s.w / 2.0, ry = s.h / 2.0;
    if (s.lift > 0) {  // its shadow stays on the ground
        double sw = std::max(4.0, rx - s.lift * 0.6);
        paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(cx, 46.5, sw, 1.6), rgb(10, 10, 18));
    }
    // a blob: flat-ish at the bottom, round on top
    auto body = [=](double x, double y) {
        double u = std::fabs(x - cx) / rx, v = (y - cy) / ry;
        double e = v > 0 ? 3.0 : 2.0;
        return std::pow(u, e) + std::pow(std::fabs(v), e) <= 1.0;
    };
    paintShaded(p, 0, 0, kAnimSize, kAnimSize, body, [=](double x, double y) {
        double t = ((y - cy) / ry + 0.3 * (x - cx) / rx) * 0.5 + 0.5;
        return mix(rgb(200, 150, 255), rgb(104, 54, 176), t);
    });
    paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(cx - rx * 0.45, cy - ry * 0.45, rx * 0.22, ry * 0.16),
          rgb(240, 224, 255));
    hardenAlpha(p);
    outline(p, rgb(40, 16, 70));
    // eyes and a small smile
    const double ey = cy - ry * 0.05;
    for (double side : {-1.0, 1.0}) {
        double ex = cx + side * rx * 0.36;
        paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(ex, ey, 3.3, 3.8), rgb(255, 255, 255));
        paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(ex + 0.8, ey + 0.6, 1.8, 2.3), rgb(24, 12, 40));
        p.set(static_cast<int>(ex), static_cast<int>(ey - 1.5), rgb(255, 255, 255));
    }
    paint(p, 0, 0, kAnimSize, kAnimSize,
          [=](double x, double y) {
              double u = x - cx, v = y - (ey + 3.0);
              double r = std::hypot(u, v);
              return v > 0.5 && r > 2.2 && r < 3.4;
          },
          rgb(50, 20, 80));
    hardenAlpha(p);
    return p;
}

// ---------------------------------------------------------------------------
// Cursors and icon
// ---------------------------------------------------------------------------

// Adds a soft shadow one pixel down and right of every opaque pixel.
void dropShadow(Picture& p)
{
    Picture src = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!src.opaque(x, y) && src.opaque(x - 1, y - 1))
                p.set(x, y, rgb(0, 0, 0, 80));
}

Picture drawArrowCursor()
{
    Picture p(32, 32);
    drawRows(p, 0, 0,
             {
                 "X",
                 "XX",
                 "X.X",
                 "X..X",
                 "X...X",
                 "X....X",
                 "X.....X",
                 "X......X",
                 "X.......X",
                 "X........X",
                 "X.........X",
                 "X......XXXXX",
                 "X...X..X",
                 "X..XX..X",
                 "X.X  X..X",
                 "XX   X..X",
                 "X     X..X",
                 "      X..X",
                 "       XX",
             },
             {{'X', rgb(0, 0, 0)}, {'.', rgb(255, 255, 255)}});
    dropShadow(p);
    return p;
}

Picture drawMoveCursor()
{
    // Four arrows from the centre: a white shape with a black rim.
    Picture p(32, 32);
    const int c = 15, reach = 11, head = 4;
    auto inShape = [&](int x, int y) {
        int dx = std::abs(x - c), dy = std::abs(y - c);
        for (int pass = 0; pass < 2; ++pass) {
            int along = pass ? dy : dx, across = pass ? dx : dy;
            if (along > reach)
                continue;
            if (across <= 1 && along <= reach - head)
                return true;  // shaft
            if (along >= reach - head && across <= reach - along)
                return true;  // head
        }
        return false;
    };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (inShape(x, y))
                p.set(x, y, rgb(255, 255, 255));
    outline(p, rgb(0, 0, 0), true);
    dropShadow(p);
    return p;
}

// The editor's icon: a little level on a dark rounded square -- ground, a
// brick tower, a power-up box, a coin and the demo's slime.
Picture drawIcon(int size)
{
    Picture p(size, size);
    const bool big = size >= 32;
    const double s = size / 32.0;
    auto inner = roundRect(1.5 * s, 1.5 * s, size - 1.5 * s, size - 1.5 * s, 4.0 * s);
    paint(p, 0, 0, size, size, roundRect(0.5 * s, 0.5 * s, size - 0.5 * s, size - 0.5 * s, 5.0 * s),
          rgb(8, 10, 20));
    paintShaded(p, 0, 0, size, size, inner,
                [&](double, double y) { return mix(rgb(32, 44, 80), rgb(14, 18, 34), y / size); });
    hardenAlpha(p);
    auto inside = [&](int x, int y) { return inner(x + 0.5, y + 0.5); };

    const Rgba grid = rgb(42, 54, 92), grass = rgb(96, 190, 72), grassTop = rgb(170, 236, 116),
               dirt = rgb(118, 74, 44), brick = rgb(186, 80, 56), brickLit = rgb(226, 120, 86),
               mortar = rgb(70, 40, 36);
    const int ground = big ? 24 : 12;
    if (big)
        for (int i = 8; i < 32; i += 8)
            for (int j = 0; j < 32; ++j) {
                if (inside(i, j))
                    p.set(i, j, grid);
                if (inside(j, i))
                    p.set(j, i, grid);
            }
    for (int y = ground; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (inside(x, y))
                p.set(x, y, y == ground ? grassTop : y < ground + (big ? 3 : 1) ? grass : dirt);

    // brick tower at the right
    const int tx = big ? 22 : 10, tw = big ? 8 : 4, ty = big ? 8 : 4, course = big ? 4 : 3;
    for (int y = ty; y < ground; ++y)
        for (int x = tx; x < tx + tw; ++x) {
            int row = (y - ty) / course, ry = (y - ty) % course;
            int joint = (row % 2 ? tw / 2 : 0) + tx;
            Rgba c = ry == course - 1 || (big && x == joint && x > tx) ? mortar : ry == 0 ? brickLit : brick;
            p.set(x, y, c);
        }

    const Rgba ol = rgb(40, 16, 70), lit = rgb(222, 192, 255), mid = rgb(160, 100, 232), dk = rgb(112, 60, 184),
               wh = rgb(255, 255, 255), pu = rgb(24, 12, 40), gold = rgb(238, 176, 48), goldLit = rgb(255, 226, 130),
               goldDk = rgb(150, 92, 20), coin = rgb(255, 212, 70);
    const std::vector<Key> keys = {{'X', ol},   {'L', lit},      {'M', mid},    {'D', dk},    {'W', wh},
                                   {'K', pu},   {'G', gold},     {'g', goldDk}, {'h', goldLit}, {'C', coin},
                                   {'c', goldDk}, {'q', rgb(255, 250, 232)}};
    if (big) {
        drawRows(p, 4, 4,
                 {"hhhhhhhhhg", "hGGqqqGGGg", "hGqGGGqGGg", "hGGGGGqGGg", "hGGGGqGGGg", "hGGGqGGGGg", "hGGGGGGGGg",
                  "hGGGqGGGGg", "hGGGGGGGGg", "gggggggggg"},
                 keys);
        drawRows(p, 17, 6, {".CCC.", "CqCCc", "CqCCc", "CCCCc", ".ccc."}, keys);
        drawRows(p, 7, 17,
                 {"...XXXX...", "..XLLMMX..", ".XLMMMMMX.", ".XMWKMWKX.", "XMMWKMWKMX", "XDMMMMMMDX", ".XXXXXXXX."},
                 keys);
    } else {
        drawRows(p, 2, 2, {"hhhhg", "hGqGg", "hGGqg", "hGqGg", "ggggg"}, keys);
        drawRows(p, 2, 8, {".XXXX.", "XMWMWX", "XDMMDX", ".XXXX."}, keys);
    }
    // Keep the rounded corners exactly transparent.
    for (Rgba& c : p.px)
        if (c.a < 128)
            c = kClear;
    return p;
}

// ---------------------------------------------------------------------------
// The demo level
// ---------------------------------------------------------------------------

struct Block {
    int x, y, type, power;
};

// Grid cell (column, row) to a block's top-left corner: columns from the left
// edge of the placeable area, rows upwards from the ground row.
int cellX(int col) { return kCanvasX + kMargin + col * kCell; }
int cellY(int row) { return kCanvasY + kCanvasH - kMargin - kCell - row * kCell; }

std::vector<Block> demoLevel()
{
    std::vector<Block> b;
    auto put = [&](int col, int row, int type, int power = 0) { b.push_back({cellX(col), cellY(row), type, power}); };
    // ground with a pool; the hill on the right is grass over dirt
    for (int c = 0; c < 13; ++c) {
        if (c == 7 || c == 8)
            put(c, 0, kWater);
        else if (c >= 11)
            put(c, 0, kDirt);
        else
            put(c, 0, kGrass);
    }
    put(11, 1, kGrass);
    put(12, 1, kGrass);
    put(12, 2, kStone);
    put(12, 3, kStar, 3);
    // crates at the left, a heart on top
    put(0, 1, kCrate);
    put(1, 1, kCrate);
    put(0, 2, kCrate);
    put(0, 3, kHeart, 2);
    // a brick ledge with a power-up box
    put(2, 3, kBrick);
    put(3, 3, kBox, 1);
    put(4, 3, kBrick);
    put(5, 3, kBox, 1);
    put(6, 3, kBrick);
    put(3, 5, kCoin);
    put(4, 5, kCoin);
    put(5, 5, kCoin);
    // spikes before the pool, a stepping stone over it
    put(9, 1, kSpike);
    put(10, 1, kSpike);
    put(8, 4, kStone);
    put(9, 4, kStone);
    put(10, 4, kStone);
    put(8, 5, kCoin);
    put(10, 5, kCoin);
    put(9, 6, kGem, 4);
    return b;
}

// The editor accepts a block only inside the canvas margins and clear of
// every other block; a demo that broke either rule would not be editable.
bool checkLevel(const std::vector<Block>& level)
{
    bool ok = true;
    for (size_t i = 0; i < level.size(); ++i) {
        const Block& a = level[i];
        if (a.x < kCanvasX + kMargin || a.x + kCell > kCanvasX + kCanvasW - kMargin || a.y < kCanvasY + kMargin ||
            a.y + kCell > kCanvasY + kCanvasH - kMargin) {
            std::fprintf(stderr, "make_art: demo block %zu at (%d, %d) lies outside the canvas margins\n", i, a.x,
                         a.y);
            ok = false;
        }
        for (size_t j = 0; j < i; ++j) {
            const Block& o = level[j];
            if (a.x < o.x + kCell && o.x < a.x + kCell && a.y < o.y + kCell && o.y < a.y + kCell) {
                std::fprintf(stderr, "make_art: demo blocks %zu and %zu overlap\n", j, i);
                ok = false;
            }
        }
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Preview: a mock of the editor window, composed the way the editor does
// ---------------------------------------------------------------------------

struct Screen {
    int w, h;
    std::vector<uint32_t> px;

    // dest = (dest AND mask) OR image, for frame `frame` (from 1) of size fw x fh.
    void draw(int x, int y, int frame, int fw, int fh, const Strip* mask, const Strip* image)
    {
        int sx0 = (frame - 1) * fw;
        for (int j = 0; j < fh; ++j)
            for (int i = 0; i < fw; ++i) {
                int dx = x + i, dy = y + j, sx = sx0 + i;
                if (dx < 0 || dy < 0 || dx >= w || dy >= h)
                    continue;
                uint32_t& d = px[static_cast<size_t>(dy) * w + dx];
                if (mask && sx < mask->w && j < mask->h)
                    d &= mask->white[static_cast<size_t>(j) * mask->w + sx] ? 0xffffffu : 0u;
                if (image && sx < image->w && j < image->h)
                    d |= image->image[static_cast<size_t>(j) * image->w + sx];
            }
    }
};

void writePreview(const std::string& path, const Strip& canvas, const Strip& edit, const Strip& tiles,
                  const Strip& anim, const std::vector<Block>& level)
{
    Screen s{784, 541, std::vector<uint32_t>(784 * 541, 0)};
    s.draw(kCanvasX, kCanvasY, 1, kCanvasW, kCanvasH, &canvas, &canvas);
    for (const Block& b : level)
        s.draw(b.x, b.y, b.type, kCell, kCell, &tiles, &tiles);
    s.draw(560, 29, 1, kButtonW, kButtonH, &edit, &edit);
    s.draw(560, 58, 2, kButtonW, kButtonH, &edit, &edit);
    for (int k = 0; k < kTileCount; ++k)
        s.draw(kPaletteX, (k + 1) * kPaletteStep, k + 1, kTile, kTile, &tiles, &tiles);
    // a held brick over the canvas (image pass only) and the two held tools
    s.draw(372 - 16, 70 - 16, kBrick, kTile, kTile, nullptr, &tiles);
    s.draw(680, 60, 1, 50, 29, &edit, &edit);
    s.draw(680, 100, 2, 50, 29, &edit, &edit);
    s.draw(250, 200, 1, kAnimSize, kAnimSize, &anim, &anim);
    writeFile(path, bmp24(s.w, s.h, s.px));
}

}  // namespace

// A PNG file of a picture, for the desktop entry's icon: RGBA rows in
// uncompressed ("stored") deflate blocks, which every reader accepts.
std::vector<uint8_t> pngFile(const Picture& p)
{
    auto crc32 = [](const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
        for (size_t i = 0; i < n; ++i) {
            crc ^= data[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return crc;
    };
    auto be32 = [](std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto chunk = [&](std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
        be32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> typed(type, type + 4);
        typed.insert(typed.end(), data.begin(), data.end());
        out.insert(out.end(), typed.begin(), typed.end());
        be32(out, crc32(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
    };

    std::vector<uint8_t> raw;
    for (int y = 0; y < p.h; ++y) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < p.w; ++x) {
            Rgba c = p.get(x, y);
            raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z.push_back(last ? 1 : 0);
        z.insert(z.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(~n), static_cast<uint8_t>(~n >> 8)});
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        if (last)
            break;
    }
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    be32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    be32(header, static_cast<uint32_t>(p.w));
    be32(header, static_cast<uint32_t>(p.h));
    header.insert(header.end(), {8, 6, 0, 0, 0});   // 8-bit RGBA
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

int main(int argc, char** argv)
{
    std::string preview;
    std::string root = ".";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--preview" && i + 1 < argc)
            preview = argv[++i];
        else if (a == "-h" || a == "--help") {
            std::printf("usage: make_art [--preview OUT.bmp] [ROOT]\n");
            return 0;
        } else
            root = a;
    }

    const std::vector<Block> level = demoLevel();
    if (!checkLevel(level))
        return 1;

    Strip canvas = split(drawCanvas());
    writeStrip(root, "images/MapArea.bmp", "images/MapAreaMask.bmp", canvas);

    Strip edit = split(sideBySide({drawEraserButton(), drawSelectButton()}));
    writeStrip(root, "images/Edit.bmp", "images/EditMask.bmp", edit);

    writeFile(root + "/res/harrow.cur", iconFile({{drawArrowCursor(), 0, 0}}, true));
    writeFile(root + "/res/hmove.cur", iconFile({{drawMoveCursor(), 15, 15}}, true));
    writeFile(root + "/res/RadIraz.ico", iconFile({{drawIcon(32), 0, 0}, {drawIcon(16), 0, 0}}, false));
    writeFile(root + "/res/leveledit.png", pngFile(drawIcon(32)));

    // Demo tile set: the palette column stands right of the tool buttons.
    Strip tiles = split(sideBySide(drawTiles()));
    writeStrip(root, "examples/demo_tiles.bmp", "examples/demo_tiles_mask.bmp", tiles);
    writeText(root + "/examples/demo.til", "examples/demo_tiles.bmp examples/demo_tiles_mask.bmp blocks " +
                                               std::to_string(kTileCount - 1) + " " + std::to_string(kPaletteX) +
                                               " " + std::to_string(kPaletteStep) + " 32 32 1\r\n");

    // Demo animation.
    std::vector<Picture> frames;
    for (const SlimePose& pose : kPoses)
        frames.push_back(drawSlime(pose));
    Strip anim = split(sideBySide(frames));
    writeStrip(root, "examples/demo_anim.bmp", "examples/demo_anim_mask.bmp", anim);
    writeText(root + "/examples/demo.anm", "examples/demo_anim.bmp examples/demo_anim_mask.bmp slime 48 48 1 " +
                                               std::to_string(static_cast<int>(std::size(kPoses)) - 1) +
                                               " 100\r\n");

    // Demo level: every line ends with CR LF.
    std::string lvl = "examples/demo_tiles.bmp examples/demo_tiles_mask.bmp\r\n";
    for (const Block& b : level)
        lvl += std::to_string(b.x) + " " + std::to_string(b.y) + " " + std::to_string(b.type) + " " +
               std::to_string(b.power) + " 32 32\r\n";
    writeText(root + "/examples/demo.lvl", lvl);

    if (!preview.empty())
        writePreview(preview, canvas, edit, tiles, anim, level);
    return failed ? 1 : 0;
}
