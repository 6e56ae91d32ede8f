// tiles.cpp -- the demo tile set: twelve 32 x 32 tiles, in palette order.
#include "tools/art/drawings.h"

#include "tools/art/layout.h"

#include <algorithm>
#include <cmath>

namespace art {

namespace {

// Builds the twelve demo tiles in code, each function filling its own kTile x kTile Picture and
// drawTiles collecting them into one list. Opaque tiles compute a colour per pixel from position
// plus hash noise, whose fixed seeds make each run give the same picture. Shaped tiles paint
// smooth-edged regions, settle them with hardenAlpha, and then add details or an outline that need
// crisp pixels. Later drawing covers earlier drawing, so the order of steps within a function
// matters. No state passes between tiles; grass and dirt merely share the two soil helpers.
Rgba dirtColour(int x, int y)
{
    const Rgba base = rgb(118, 74, 44);
    // Integer division gives each 4 x 4 block one noise value, so the soil varies in clumps, by a
    // factor from 0.9 to 1.08.
    double clump = noise(x / 4, y / 4, 11);
    Rgba c = scale(base, 0.9 + 0.18 * clump);
    double n = noise(x, y, 12);
    // Specks replace the clump shade outright: roughly 7% of pixels turn dark and 5% light.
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
        // px runs from 3 to 28, so a stone two pixels wide ends at column 29 at most.
        int px = 3 + static_cast<int>(hash3(i, 1, seed) % 26);
        // top must stay below kTile - 3, or the modulus reaches zero. With top = 12 it is 17,
        // giving py 12 to 28 and a lower stone row no deeper than 29.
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
    // The deepest tuft ends at row 11, so stones starting at row 12 are not buried by the grass.
    dirtPebbles(p, 1, 12);
    // grass hangs over the dirt in uneven tufts
    static const int depth[kTile] = {7, 8, 9, 8, 7, 7, 8, 10, 11, 9, 8, 7, 7, 8, 9, 8,
                                     7, 8, 10, 9, 8, 7, 7, 9, 10, 11, 9, 8, 7, 7, 8, 8};
    for (int x = 0; x < kTile; ++x) {
        int d = depth[x];
        // d is the last grass row itself, not a count. Since depths are at least 7, the two light
        // rows at the top and the two dark rows at the tip never collide.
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
        // This darkens what is already there, so soil and pebbles must be drawn first. For depth
        // 11 it shades row 12.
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

// Bricks are 16 x 8 cells whose last row and column are mortar, which makes the visible brick 15 x
// 7.
Picture tileBrick()
{
    Picture p(kTile, kTile);
    const Rgba mortar = rgb(64, 44, 42);
    for (int y = 0; y < kTile; ++y)
        for (int x = 0; x < kTile; ++x) {
            int course = y / 8, ry = y % 8;
            // Odd courses move by half a brick. There x = 7 gives bx = 15, a joint, and x = 8
            // starts the next brick. The halves cut at the tile's sides meet when tiles stand next
            // to each other.
            int shift = course % 2 ? 8 : 0;
            int bx = (x + shift) % 16;
            if (ry == 7 || bx == 15) {
                p.set(x, y, mortar);
                continue;
            }
            // A shifted course touches three bricks, numbered 0 to 2, so the step of 3 per course
            // keeps numbers distinct and gives each brick its own noise input.
            int brick = (x + shift) / 16 + course * 3;
            Rgba c = scale(rgb(178, 76, 54), 0.9 + 0.16 * noise(brick, course, 31));
            // The light edge is tested before the dark one, so a corner lying on both, such as ry
            // = 0 with bx = 14, comes out light.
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
            // A small edge means close to the top or left side, a large far means close to the
            // right or bottom.
            int edge = std::min(x, y), far = std::max(x, y);
            // The dark sides are tested first and win the shared corners: pixel (31, 0) has edge 0
            // but still gets the dark line.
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
    // Each dark pixel gets a light one to its right. List order counts: {11, 11} lights (12, 11),
    // which the next entry then darkens to continue the crack.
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
            // Distance to the nearest side: 0 is the rim, 1 to 3 the frame, and 4 or more the
            // planks.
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
                // Noise cells six pixels wide and one high read as horizontal wood grain.
                c = scale(plank, 0.94 + 0.12 * noise(x / 6, y, 51));
                // Gaps fall on rows 9, 15, 21 and 27, which divides the 24 inner rows into four
                // planks of five rows plus a gap.
                if ((y - 4) % 6 == 5)
                    c = scale(plank, 0.7);  // gaps between planks
            }
            p.set(x, y, c);
        }
    // a diagonal brace from lower left to upper right
    paint(p, 4, 4, kTile - 4, kTile - 4,
          [](double x, double y) { return std::fabs((x - 4) - (kTile - 4 - y)) < 3.6; }, rim);
    // The tested value equals x + y - 32, which is zero on the diagonal. This narrower band leaves
    // the rim colour showing along both sides of the wider one.
    paint(p, 4, 4, kTile - 4, kTile - 4,
          [](double x, double y) { return std::fabs((x - 4) - (kTile - 4 - y)) < 2.4; }, board);
    // Negative values lie to the upper left of the diagonal, so the highlight runs on that side
    // only.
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
        // The wave repeats every 16 pixels, so two whole waves fit and the surface continues into
        // a water tile beside it.
        double crest = 3.0 + 1.6 * std::sin(2 * pi * (x + 0.5) / 16.0);
        int top = static_cast<int>(std::lround(crest));
        // After rounding, top lies between 1 and 5; the rows above it are never set and stay
        // transparent.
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
        // Centres fall at 5.5, 16 and 26.5. With a half width of 4.8 the spikes span 0.7 to 31.3
        // and stand 0.9 apart, and their base at 25 meets the plate's first row.
        double cx = 5.5 + k * 10.5, hw = 4.8, tip = 5.0, base = 25.0;
        auto spike = polygon({{cx, tip}, {cx + hw, base}, {cx - hw, base}});
        paintShaded(p, 0, 0, kTile, kTile, spike, [cx](double x, double y) {
            Rgba c = x < cx ? rgb(214, 220, 232) : rgb(124, 130, 148);
            // The tip fades from white at y = 5 to the side's own colour at y = 9.
            if (y < 9.0)
                c = mix(rgb(255, 255, 255), c, (y - 5.0) / 4.0);
            return c;
        });
    }
    hardenAlpha(p);
    // The plate keeps to columns 1 to 30 and rows 25 to 30, leaving a free pixel at the sides and
    // bottom for the outline.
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
    // The 6 x 9 mark doubles to 12 x 18 pixels. The dark copy goes first, one pixel right and
    // down, as a shadow; the bright copy at (10, 7) then sits centred in the tile. Dots are not in
    // the key, so the gold shows through.
    drawRows(p, 11, 8, mark, {{'X', rgb(120, 66, 12)}}, 2);
    drawRows(p, 10, 7, mark, {{'X', rgb(255, 250, 232)}}, 2);
    return p;
}

Picture tileCoin()
{
    Picture p(kTile, kTile);
    const double c = 16.0;
    // Discs go from largest to smallest, so each leaves a ring of itself visible; the outermost
    // dark ring does the work of an outline.
    paint(p, 0, 0, kTile, kTile, ellipse(c, c, 12.4, 12.4), rgb(90, 54, 8));
    paint(p, 0, 0, kTile, kTile, ellipse(c, c, 11.3, 11.3), rgb(198, 124, 20));
    paintShaded(p, 0, 0, kTile, kTile, ellipse(c, c, 10.0, 10.0), [c](double x, double y) {
        // Along the diagonal the offsets sum to about 14 at the rim of the disc, so dividing by 28
        // and adding 0.5 spans the blend from nearly 0 to 1.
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
    // The whole silhouette goes down first. Facet edges are only partly covered, and without this
    // base the seams between them would be partly transparent.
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
    // This is the heart curve (u² + v² - 1)³ = u²v³ with its inside. v is negated because picture
    // y grows downwards. One unit is 10.5 pixels, so at x = 16 the heart runs from y = 6.5 to
    // 27.5.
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
    // The glint is set after hardening and well inside the shape, so the outline neither blurs nor
    // covers it.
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
        // Points are 36 degrees apart, starting straight up, and alternate between the two radii:
        // i = 0 gives the tip at (16, 3.5), i = 5 the notch at (16, 23).
        double ang = -pi / 2 + i * pi / 5;
        double rr = i % 2 ? inner : outer;
        pts.push_back({cx + rr * std::cos(ang), cy + rr * std::sin(ang)});
    }
    // each arm lit on one side of its ridge
    paintShaded(p, 0, 0, kTile, kTile, polygon(pts), [=](double x, double y) {
        double ang = std::atan2(y - cy, x - cx) + pi / 2;
        // Adding a full turn keeps the fmod argument positive, as fmod keeps the sign of its
        // input. Due right, ang is 90 degrees: 90 + 360 + 36 leaves 54 modulo 72, and minus 36
        // gives 18 degrees past the ridge at 72.
        double arm = std::fmod(ang + 2 * pi + pi / 5, 2 * pi / 5) - pi / 5;  // -pi/5..pi/5 around the ridge
        // Below y = 19 the test flips, because increasing angles there lead leftwards; the lower
        // arms thus stay lit on their left.
        bool lit = (arm < 0) != (y > cy + 2.0);
        return lit ? rgb(255, 236, 110) : rgb(240, 184, 36);
    });
    hardenAlpha(p);
    // friendly eyes
    fillRect(p, 13, 14, 14, 18, rgb(60, 36, 8));
    // The eyes occupy columns 13 and 18, mirrored about the star's centre at x = 16.
    fillRect(p, 18, 14, 19, 18, rgb(60, 36, 8));
    outline(p, rgb(120, 74, 6));
    return p;
}

}  // namespace

// Position decides which tile a number means: make_art counts tile types from kGrass = 1, so entry
// 0 is type 1 and entry 11, the star, is type 12. Reordering the list would change what existing
// levels show.
std::vector<Picture> drawTiles()
{
    return {tileGrass(), tileDirt(), tileBrick(), tileStone(), tileCrate(), tileWater(),
            tileSpike(), tileBox(),  tileCoin(),  tileGem(),   tileHeart(), tileStar()};
}

}  // namespace art
