// picture.cpp -- colours, compositing and shape tests of make_art's pictures.
#include "tools/art/picture.h"

#include <algorithm>
#include <cmath>

namespace art {

Rgba rgb(int r, int g, int b, int a)
{
    // Clamping lets callers overshoot: scaling a channel of 200 by 1.5 gives 300, stored as 255
    // rather than wrapping round.
    auto c = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return Rgba{c(r), c(g), c(b), c(a)};
}

Rgba mix(Rgba p, Rgba q, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Linear in each channel, alpha included: from 200 to 104 at t = 0.25 gives 176.
    auto m = [t](int u, int v) { return static_cast<int>(std::lround(u + (v - u) * t)); };
    return rgb(m(p.r, q.r), m(p.g, q.g), m(p.b, q.b), m(p.a, q.a));
}

Rgba scale(Rgba c, double f)
{
    auto s = [f](int v) { return static_cast<int>(std::lround(v * f)); };
    return rgb(s(c.r), s(c.g), s(c.b), c.a);
}

void Picture::blend(int x, int y, Rgba c, double cover)
{
    if (!has(x, y) || cover <= 0.0)
        return;
    Rgba& d = px[static_cast<size_t>(y) * w + x];
    // Cover above 1 counts as 1. An opaque colour at half cover over a clear pixel gives oa = 0.5,
    // its own colour unchanged and alpha 128, which hardenAlpha then counts as opaque.
    double sa = c.a / 255.0 * std::min(cover, 1.0);
    double da = d.a / 255.0;
    double oa = sa + da * (1.0 - sa);
    // Both alphas are zero here, and the division by oa below would have no meaning.
    if (oa <= 0.0) {
        d = kClear;
        return;
    }
    // Each colour is weighted by its share of the final alpha, so the black stored in a clear
    // pixel does not darken a soft edge.
    auto ch = [&](int s, int t) {
        return static_cast<int>(std::lround((s * sa + t * da * (1.0 - sa)) / oa));
    };
    d = rgb(ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<int>(std::lround(oa * 255.0)));
}

void Picture::paste(const Picture& src, int ox, int oy)
{
    // Transparent pixels are copied too and erase what was there; set drops whatever falls outside
    // the picture.
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x)
            set(ox + x, oy + y, src.get(x, y));
}

void fillRect(Picture& p, int x0, int y0, int x1, int y1, Rgba c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p.set(x, y, c);
}

void hardenAlpha(Picture& p)
{
    for (Rgba& c : p.px)
        c.a = c.a >= 128 ? 255 : 0;
}

void outline(Picture& p, Rgba c, bool diagonals)
{
    // Tests read this copy, so a freshly drawn line pixel does not count as shape and the ring
    // stays one pixel wide.
    Picture src = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            if (src.opaque(x, y))
                continue;
            // Neighbours outside the picture read as clear. A shape that touches the picture's
            // edge gets no line on that side.
            bool touch = src.opaque(x - 1, y) || src.opaque(x + 1, y) || src.opaque(x, y - 1) || src.opaque(x, y + 1);
            if (diagonals)
                touch = touch || src.opaque(x - 1, y - 1) || src.opaque(x + 1, y - 1) || src.opaque(x - 1, y + 1) ||
                        src.opaque(x + 1, y + 1);
            if (touch)
                p.set(x, y, c);
        }
}

bool inRoundRect(double x0, double y0, double x1, double y1, double r, double x, double y)
{
    if (x < x0 || x >= x1 || y < y0 || y >= y1)
        return false;
    // The nearest point of the rectangle shrunk by r, which the sample must lie within r of. In a
    // box from 0 to 10 with r = 3, point (1, 1) is measured from (3, 3): 8 <= 9, inside; (0.5,
    // 0.5) gives 12.5, outside. r must not exceed half the shorter side, or the clamp's bounds
    // cross.
    double cx = std::clamp(x, x0 + r, x1 - r);
    double cy = std::clamp(y, y0 + r, y1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

bool inPolygon(const std::vector<Pt>& poly, double x, double y)
{
    bool in = false;
    // Even-odd rule: each edge crossed to the right of the point flips the answer. j starts at the
    // last vertex to close the outline; an empty polygon runs no turn and gives false.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Pt& a = poly[i];
        const Pt& b = poly[j];
        // The first test passes only edges whose ends lie on different sides of y, so b.y - a.y is
        // not zero in the division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

uint32_t hash3(int x, int y, int seed)
{
    // Unsigned arithmetic wraps by definition, which keeps the result identical everywhere,
    // negative coordinates included.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

double noise(int x, int y, int seed)
{
    return (hash3(x, y, seed) & 0xffffu) / 65535.0;
}

void drawRows(Picture& p, int ox, int oy, const std::vector<std::string>& rows, const std::vector<Key>& keys, int zoom)
{
    // Rows may differ in length. At zoom 2 and ox = 4, column 3 fills x from 10 up to but not
    // including 12.
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            for (const Key& k : keys)
                if (rows[y][x] == k.ch)
                    fillRect(p, ox + static_cast<int>(x) * zoom, oy + static_cast<int>(y) * zoom,
                             ox + static_cast<int>(x + 1) * zoom, oy + static_cast<int>(y + 1) * zoom, k.c);
}

Picture sideBySide(const std::vector<Picture>& frames)
{
    // Frames are aligned at the top; below a shorter one the strip stays clear.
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

}  // namespace art
