// sprites.cpp -- the demo animation's slime, the two cursors and the icon.
#include "tools/art/drawings.h"

#include "tools/art/layout.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// ---------------------------------------------------------------------------
// Demo animation: a slime that hops on the spot
// ---------------------------------------------------------------------------

// Played forwards and backwards in turn, the frames give squash, stand,
// stretch, rise and the top of the hop, then the same way down.
struct SlimePose {
    // Body width and height, and the height of its foot above the resting place, all in pixels.
    double w, h, lift;
};
// Frame order is playing order. A pose needs a free pixel round the body for its outline: w at
// most 46, and 47 - lift - h at least 1. The last pose leaves 47 - 14 - 27 = 6 rows above it.
const SlimePose kPoses[] = {{40, 21, 0}, {34, 27, 0}, {28, 33, 2}, {30, 30, 8}, {32, 28, 12}, {33, 27, 14}};

Picture drawSlime(const SlimePose& s)
{
    Picture p(kAnimSize, kAnimSize);
    // At rest the body ends at y = 47, which leaves row 47 itself for the outline.
    const double cx = 24.0, foot = 47.0 - s.lift;  // the body rests on the frame's last row
    const double cy = foot - s.h / 2.0, rx = s.w / 2.0, ry = s.h / 2.0;
    if (s.lift > 0) {  // its shadow stays on the ground
        // The shadow narrows as the slime rises: half-width 14 - 1.2 = 12.8 at lift 2, but 16.5 -
        // 8.4 = 8.1 at lift 14. It is painted first, so the body covers it where they meet.
        double sw = std::max(4.0, rx - s.lift * 0.6);
        paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(cx, 46.5, sw, 1.6), rgb(10, 10, 18));
    }
    // a blob: flat-ish at the bottom, round on top
    auto body = [=](double x, double y) {
        double u = std::fabs(x - cx) / rx, v = (y - cy) / ry;
        // A higher exponent gives squarer corners. At three quarters of both radii the upper half
        // sums to 1.125, outside, and the lower half to about 0.84, inside.
        double e = v > 0 ? 3.0 : 2.0;
        return std::pow(u, e) + std::pow(std::fabs(v), e) <= 1.0;
    };
    paintShaded(p, 0, 0, kAnimSize, kAnimSize, body, [=](double x, double y) {
        // Runs from light at the upper left to dark at the lower right, with 0.5 at the centre.
        // Near the rim it can pass slightly beyond 0 or 1, which mix clamps.
        double t = ((y - cy) / ry + 0.3 * (x - cx) / rx) * 0.5 + 0.5;
        return mix(rgb(200, 150, 255), rgb(104, 54, 176), t);
    });
    paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(cx - rx * 0.45, cy - ry * 0.45, rx * 0.22, ry * 0.16),
          rgb(240, 224, 255));
    // Once the body is settled and ringed, the soft edges of the face blend into solid colour and
    // stay opaque.
    hardenAlpha(p);
    outline(p, rgb(40, 16, 70));
    // eyes and a small smile
    const double ey = cy - ry * 0.05;
    for (double side : {-1.0, 1.0}) {
        // The eyes move apart with the body's width but keep their size: in the first pose, rx =
        // 20 puts them at 16.8 and 31.2.
        double ex = cx + side * rx * 0.36;
        paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(ex, ey, 3.3, 3.8), rgb(255, 255, 255));
        // The pupil is shifted the same way in both eyes, so they look in one direction.
        paint(p, 0, 0, kAnimSize, kAnimSize, ellipse(ex + 0.8, ey + 0.6, 1.8, 2.3), rgb(24, 12, 40));
        // One whole pixel of glint, set after the pupil so that it stays on top.
        p.set(static_cast<int>(ex), static_cast<int>(ey - 1.5), rgb(255, 255, 255));
    }
    paint(p, 0, 0, kAnimSize, kAnimSize,
          [=](double x, double y) {
              // The lower part of a ring 1.2 pixels thick, centred 3 pixels below the eye line;
              // the test on v cuts off the upper half.
              double u = x - cx, v = y - (ey + 3.0);
              double r = std::hypot(u, v);
              return v > 0.5 && r > 2.2 && r < 3.4;
          },
          rgb(50, 20, 80));
    // Only a face edge that fell on a clear pixel could still be partly transparent here.
    hardenAlpha(p);
    return p;
}

}  // namespace

std::vector<Picture> drawSlimeFrames()
{
    std::vector<Picture> frames;
    // make_art takes the last frame number in demo.anm from the size of this list, so a new pose
    // needs no other change there.
    for (const SlimePose& pose : kPoses)
        frames.push_back(drawSlime(pose));
    return frames;
}

// ---------------------------------------------------------------------------
// Cursors and icon
// ---------------------------------------------------------------------------

namespace {

// Adds a soft shadow one pixel down and right of every opaque pixel.
void dropShadow(Picture& p)
{
    // Alpha 80 is below the 128 of opaque, so hardenAlpha must not run after this: it would remove
    // the shadow.
    Picture src = p;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!src.opaque(x, y) && src.opaque(x - 1, y - 1))
                p.set(x, y, rgb(0, 0, 0, 80));
}

}  // namespace

Picture drawArrowCursor()
{
    Picture p(32, 32);
    // The tip lies at (0, 0), the hot spot make_art stores, so moving the drawing means moving the
    // hot spot too. Spaces are not in the key and stay clear.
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
    // The centre must match the hot spot (15, 15) in make_art. With rim and shadow the shape spans
    // 3 to 28, inside the 32 pixels.
    const int c = 15, reach = 11, head = 4;
    auto inShape = [&](int x, int y) {
        int dx = std::abs(x - c), dy = std::abs(y - c);
        // The first pass tests the horizontal pair of arrows, the second the vertical pair with
        // the axes swapped.
        for (int pass = 0; pass < 2; ++pass) {
            int along = pass ? dy : dx, across = pass ? dx : dy;
            if (along > reach)
                continue;
            if (across <= 1 && along <= reach - head)
                return true;  // shaft
            // The head is nine pixels wide at distance 7 (across up to 4) and narrows to a single
            // pixel at distance 11.
            if (along >= reach - head && across <= reach - along)
                return true;  // head
        }
        return false;
    };
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (inShape(x, y))
                p.set(x, y, rgb(255, 255, 255));
    // The rim must come before the shadow. It fills every clear pixel touching the shape,
    // diagonals included, and would overwrite the whole shadow if drawn second.
    outline(p, rgb(0, 0, 0), true);
    dropShadow(p);
    return p;
}

// The editor's icon: a little level on a dark rounded square -- ground, a
// brick tower, a power-up box, a coin and the demo's slime.
Picture drawIcon(int size)
{
    Picture p(size, size);
    // Only the frame scales with size. The contents have two fixed layouts, for 32 and 16 pixels,
    // and make_art enlarges those two for its other sizes.
    const bool big = size >= 32;
    const double s = size / 32.0;
    auto inner = roundRect(1.5 * s, 1.5 * s, size - 1.5 * s, size - 1.5 * s, 4.0 * s);
    paint(p, 0, 0, size, size, roundRect(0.5 * s, 0.5 * s, size - 0.5 * s, size - 0.5 * s, 5.0 * s),
          rgb(8, 10, 20));
    paintShaded(p, 0, 0, size, size, inner,
                [&](double, double y) { return mix(rgb(32, 44, 80), rgb(14, 18, 34), y / size); });
    // This settles alpha but leaves the colour under a cleared pixel, which the last loop resets
    // because pngFile writes colours as they are.
    hardenAlpha(p);
    // Tests the pixel's centre against the inner shape, so that grid and ground stay off the dark
    // rim.
    auto inside = [&](int x, int y) { return inner(x + 0.5, y + 0.5); };

    const Rgba grid = rgb(42, 54, 92), grass = rgb(96, 190, 72), grassTop = rgb(170, 236, 116),
               dirt = rgb(118, 74, 44), brick = rgb(186, 80, 56), brickLit = rgb(226, 120, 86),
               mortar = rgb(70, 40, 36);
    const int ground = big ? 24 : 12;
    // The grid goes in first, so the ground and the tower cover it.
    if (big)
        for (int i = 8; i < 32; i += 8)
            for (int j = 0; j < 32; ++j) {
                if (inside(i, j))
                    p.set(i, j, grid);
                if (inside(j, i))
                    p.set(j, i, grid);
            }
    // At 32 pixels row 24 is the light edge, 25 and 26 are grass and the rest dirt. At 16 the
    // light row 12 is all the grass there is, with dirt from row 13.
    for (int y = ground; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (inside(x, y))
                p.set(x, y, y == ground ? grassTop : y < ground + (big ? 3 : 1) ? grass : dirt);

    // brick tower at the right
    const int tx = big ? 22 : 10, tw = big ? 8 : 4, ty = big ? 8 : 4, course = big ? 4 : 3;
    for (int y = ty; y < ground; ++y)
        for (int x = tx; x < tx + tw; ++x) {
            // The large tower has 16 rows, four full courses of 4. The small one has 8 rows, two
            // courses of 3 and a last one cut to 2 rows, without mortar.
            int row = (y - ty) / course, ry = (y - ty) % course;
            // Odd courses have their joint in the middle, at x = 26 in the large icon. Even ones
            // get the tower's left edge, which the test x > tx below leaves undrawn, so they show
            // one whole brick.
            int joint = (row % 2 ? tw / 2 : 0) + tx;
            Rgba c = ry == course - 1 || (big && x == joint && x > tx) ? mortar : ry == 0 ? brickLit : brick;
            p.set(x, y, c);
        }

    const Rgba ol = rgb(40, 16, 70), lit = rgb(222, 192, 255), mid = rgb(160, 100, 232), dk = rgb(112, 60, 184),
               wh = rgb(255, 255, 255), pu = rgb(24, 12, 40), gold = rgb(238, 176, 48), goldLit = rgb(255, 226, 130),
               goldDk = rgb(150, 92, 20), coin = rgb(255, 212, 70);
    // Letters are case-sensitive: G is the gold face and g its dark edge. Both icon sizes share
    // these keys.
    const std::vector<Key> keys = {{'X', ol},   {'L', lit},      {'M', mid},    {'D', dk},    {'W', wh},
                                   {'K', pu},   {'G', gold},     {'g', goldDk}, {'h', goldLit}, {'C', coin},
                                   {'c', goldDk}, {'q', rgb(255, 250, 232)}};
    if (big) {
        drawRows(p, 4, 4,
                 {"hhhhhhhhhg", "hGGqqqGGGg", "hGqGGGqGGg", "hGGGGGqGGg", "hGGGGqGGGg", "hGGGqGGGGg", "hGGGGGGGGg",
                  "hGGGqGGGGg", "hGGGGGGGGg", "gggggggggg"},
                 keys);
        drawRows(p, 17, 6, {".CCC.", "CqCCc", "CqCCc", "CCCCc", ".ccc."}, keys);
        // Seven rows from 17 end at row 23, so the slime stands on the ground at 24; moving the
        // ground means moving this too.
        drawRows(p, 7, 17,
                 {"...XXXX...", "..XLLMMX..", ".XLMMMMMX.", ".XMWKMWKX.", "XMMWKMWKMX", "XDMMMMMMDX", ".XXXXXXXX."},
                 keys);
    } else {
        drawRows(p, 2, 2, {"hhhhg", "hGqGg", "hGGqg", "hGqGg", "ggggg"}, keys);
        // Four rows from 8 end at row 11, just above the small icon's ground at 12.
        drawRows(p, 2, 8, {".XXXX.", "XMWMWX", "XDMMDX", ".XXXX."}, keys);
    }
    // Keep the rounded corners exactly transparent.
    for (Rgba& c : p.px)
        if (c.a < 128)
            c = kClear;
    return p;
}

}  // namespace art
