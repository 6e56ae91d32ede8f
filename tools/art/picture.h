// picture.h -- make_art's canvas: a picture of colour plus alpha, and the
// few ways of painting into it that the drawings need.
//
// Every shape is painted by a test of "is this point inside", sampled 4 x 4
// times per pixel, so that edges come out smooth; hardenAlpha then settles
// each pixel to opaque or transparent, since a mask has only in or out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

const Rgba kClear{};

Rgba rgb(int r, int g, int b, int a = 255);
Rgba mix(Rgba p, Rgba q, double t);   // p at t = 0, q at t = 1
Rgba scale(Rgba c, double f);         // scales the colour (not the alpha): f < 1 darkens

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
    void blend(int x, int y, Rgba c, double cover = 1.0);
    // Copies src with its top-left corner at (ox, oy), replacing pixels.
    void paste(const Picture& src, int ox, int oy);
};

void fillRect(Picture& p, int x0, int y0, int x1, int y1, Rgba c);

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
void hardenAlpha(Picture& p);

// Rings every opaque shape with a one-pixel line of colour c, so that items
// read on any background.
void outline(Picture& p, Rgba c, bool diagonals = false);

// Shape tests, in picture coordinates.
struct Pt {
    double x, y;
};

bool inPolygon(const std::vector<Pt>& poly, double x, double y);

inline auto polygon(std::vector<Pt> poly)
{
    return [poly](double x, double y) { return inPolygon(poly, x, y); };
}

inline auto ellipse(double cx, double cy, double rx, double ry)
{
    return [=](double x, double y) {
        double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

// A rectangle [x0,x1) x [y0,y1) with corners rounded to radius r.
bool inRoundRect(double x0, double y0, double x1, double y1, double r, double x, double y);

inline auto roundRect(double x0, double y0, double x1, double y1, double r)
{
    return [=](double x, double y) { return inRoundRect(x0, y0, x1, y1, r, x, y); };
}

// Integer hash noise: the same numbers on every machine, unlike rand().
uint32_t hash3(int x, int y, int seed);
double noise(int x, int y, int seed);   // 0..1

// Draws a picture given as rows of characters, one pixel per character (or
// zoom x zoom pixels), with the colours of a small key; characters not in the
// key stay untouched.
struct Key {
    char ch;
    Rgba c;
};

void drawRows(Picture& p, int ox, int oy, const std::vector<std::string>& rows, const std::vector<Key>& keys,
              int zoom = 1);

// The frames laid side by side, left to right, in one strip.
Picture sideBySide(const std::vector<Picture>& frames);

}  // namespace art
