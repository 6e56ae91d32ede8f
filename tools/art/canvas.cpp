// canvas.cpp -- the canvas background and the two edit-tool buttons.
#include "tools/art/drawings.h"

#include "tools/art/layout.h"

#include <algorithm>
#include <cmath>

namespace art {

// ---------------------------------------------------------------------------
// Canvas background
// ---------------------------------------------------------------------------

Picture drawCanvas()
{
    Picture p(CanvasWidth, CanvasHeight);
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
    for (int y = kBorder; y < p.h - kBorder; ++y)
        for (int x = kBorder; x < p.w - kBorder; ++x) {
            bool gx = onGridX(x), gy = onGridY(y);
            if (gx || gy)
                p.set(x, y, line);
        }
    for (int y = kBorder; y < p.h - kBorder; ++y)
        for (int x = kBorder; x < p.w - kBorder; ++x)
            if (onGridX(x) && onGridY(y)) {
                p.set(x, y, cross);
                p.set(x - 1, y, mix(line, cross, 0.5));
                p.set(x + 1, y, mix(line, cross, 0.5));
                p.set(x, y - 1, mix(line, cross, 0.5));
                p.set(x, y + 1, mix(line, cross, 0.5));
            }

    // The border covers the band where no block can go (4 pixels): a light
    // outer line, a steel band and a dark inner line.
    const Rgba outer = rgb(104, 122, 164), band = rgb(48, 58, 86), inner = rgb(6, 8, 14);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            int d = std::min(std::min(x, y), std::min(p.w - 1 - x, p.h - 1 - y));
            if (d == 0)
                p.set(x, y, outer);
            else if (d < kBorder - 1)
                p.set(x, y, mix(band, outer, y < p.h / 2 ? 0.15 : 0.0));
            else if (d == kBorder - 1)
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
namespace {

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

}  // namespace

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

}  // namespace art
