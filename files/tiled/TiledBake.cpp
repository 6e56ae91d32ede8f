// TiledBake.cpp -- the strip of a map made in Tiled, for the import
// (files/tiled/TiledImportParts.h): each distinct tile it draws (with its flips
// and turn) a frame, the frames of each block size side by side past the
// end of the sizes placed before, because a block of width w shows frame t
// at x = (t - 1) * w.
#include "files/tiled/TiledImportParts.h"

#include "files/PathNames.h"
#include "files/TextFields.h"
#include "model/Main.h"
#include "platform/codecs/imagecodec.h"
#include "platform/win32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

using namespace tiled_import;

namespace {

// The largest tileset image decoded: 256 MB of pixels.
constexpr size_t MaxImageBytes = 256u << 20;

// --- the images of a map made in Tiled ------------------------------------------

// A tileset image, decoded once.
struct LoadedImage {
    RgbaImage image;
    std::string error;
    int64_t partial = 0;   // pixels whose alpha is neither 0 nor 255
};

bool LoadBmp(const std::string& path, RgbaImage& out, std::string& why)
{
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageFromFileA(path.c_str(), IMAGE_BITMAP, 0, 0, &why));
    if (!bitmap)
        return false;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    out = PixelsOfDc(dc, info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return true;
}

bool LoadTileImage(const std::string& path, RgbaImage& image, std::string& why)
{
    if (EndsWith(path, ".bmp"))
        return LoadBmp(path, image, why);
    if (!EndsWith(path, ".png")) {
        why = "only PNG and BMP images can be read; save it as PNG";
        return false;
    }
    // The signature and the header first: a file that is no picture, or
    // one too large to decode, is refused before the rest is read.  Its
    // compressed pixels are never much larger than the pixels themselves.
    std::string bytes;
    if (!ReadFileStart(path, 33, bytes, why))
        return false;
    const char* const headerOnly = "it ends before its image data";   // all a sound start can say
    if (!DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why, MaxImageBytes) &&
        why != headerOnly)
        return false;
    return ReadWholeFile(path, bytes, why, 2 * MaxImageBytes) &&
           DecodePng(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), image, why, MaxImageBytes);
}

// The file a path names, so that "b.png", "./b.png" and "x/../b.png" are
// one: its resolved path, or the path as given when it cannot be resolved.
std::string FileKey(const std::string& path)
{
    try {
        std::error_code error;
        const std::filesystem::path resolved = std::filesystem::canonical(PathOf(path), error);
        if (!error)
            return NameOf(resolved);
        const std::filesystem::path absolute = std::filesystem::absolute(PathOf(path), error);
        if (!error)
            return NameOf(absolute.lexically_normal());
    } catch (...) {
        // A name the file system cannot convert: keep it as it is.
    }
    return path;
}

} // namespace

// Decoded tile images by their resolved file, and how many of their pixels
// have partial alpha.
struct TileImageCache {
    std::map<std::string, LoadedImage> images;
};

void TileImageCacheDeleter::operator()(TileImageCache* cache) const { delete cache; }

TileImageCacheOwner NewTileImageCache() { return TileImageCacheOwner(new TileImageCache); }

namespace {

// Where Qt's nearest-neighbour scaling (which Tiled draws scaled tiles
// with) takes the pixels of a row or column: `source` pixels drawn over
// `size` at `position`, mirrored when `flipped`; pixel i of the target is
// source pixel (base + i * step) >> 16.  Tiled scales (and mirrors) the tile
// about its centre, so the target's edges come out of floating point, and
// Qt starts from them as here.
void QtScaleSteps(int64_t position, int64_t size, int source, bool flipped, int64_t& base, int64_t& step)
{
    const double scale = (flipped ? -1.0 : 1.0) * double(size) / source, centre = position + size / 2.0;
    const double x1 = centre + scale * (-0.5 * source), x2 = centre + scale * (0.5 * source);
    const double width = x2 - x1, left = std::min(x1, x2);
    step = static_cast<int64_t>(65536 / (width / source));
    const double start = std::round(left) + 0.5;
    if (!flipped)
        base = static_cast<int64_t>(std::ceil((start - x1) * static_cast<double>(step))) - 1;
    else
        base = (int64_t(source) << 16) +
               static_cast<int64_t>(std::floor((start - (x1 + width)) * static_cast<double>(step))) + 1;
}

// A tile's pixels, `w` x `h` as stored, as placement `p` draws them:
// stretched when scaled, then flipped (diagonally first, then
// horizontally, then vertically), then turned.
std::vector<uint32_t> Drawn(std::vector<uint32_t> pixels, int w, int h, const Placement& p)
{
    auto remap = [&](int nw, int nh, auto source) {
        std::vector<uint32_t> out(static_cast<size_t>(nw) * nh);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                int fx = 0, fy = 0;
                source(x, y, fx, fy);
                out[static_cast<size_t>(y) * nw + x] = pixels[static_cast<size_t>(fy) * w + fx];
            }
        pixels.swap(out);
        w = nw;
        h = nh;
    };
    // A scaled object: stretched to its size by nearest neighbour, as
    // `tmxrasterizer --no-smoothing` draws it.  There a horizontal flip is
    // part of the stretch (Qt steps through the row backwards), while a
    // vertical one mirrors the stretched rows.
    uint32_t flips = p.flips;
    if (p.scaled && !(flips & GidFlipD)) {
        int64_t baseX = 0, stepX = 0, baseY = 0, stepY = 0;
        QtScaleSteps(p.x, p.width, w, (flips & GidFlipH) != 0, baseX, stepX);
        QtScaleSteps(p.y, p.height, h, false, baseY, stepY);
        flips &= GidFlipV;
        const int sw = w, sh = h;
        const auto pick = [](int64_t at, int last) {
            return static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(last, at >> 16)));
        };
        remap(static_cast<int>(p.width), static_cast<int>(p.height), [&](int x, int y, int& fx, int& fy) {
            fx = pick(baseX + x * stepX, sw - 1);
            fy = pick(baseY + y * stepY, sh - 1);
        });
    } else if (p.scaled) {
        const int sw = w, sh = h;
        remap(static_cast<int>(p.width), static_cast<int>(p.height), [&](int x, int y, int& fx, int& fy) {
            fx = static_cast<int>(x * int64_t(sw) / p.width);
            fy = static_cast<int>(y * int64_t(sh) / p.height);
        });
    }
    if (flips & GidFlipD)
        remap(h, w, [](int x, int y, int& fx, int& fy) { fx = y, fy = x; });
    if (flips & GidFlipH)
        remap(w, h, [&](int x, int y, int& fx, int& fy) { fx = w - 1 - x, fy = y; });
    if (flips & GidFlipV)
        remap(w, h, [&](int x, int y, int& fx, int& fy) { fx = x, fy = h - 1 - y; });
    for (int t = 0; t < p.turns; ++t)   // a quarter turn clockwise
        remap(h, w, [&](int x, int y, int& fx, int& fy) { fx = y, fy = h - 1 - x; });
    return pixels;
}

struct Baker {
    TileImageCache& cache;
    // Partial-alpha pixels by tileset, each image of a tileset counted once.
    std::map<const TiledTileset*, int64_t> partial;
    std::set<std::pair<const TiledTileset*, std::string>> counted;

    const RgbaImage& Image(const TiledTileset& tileset, const std::string& path, const std::string& who)
    {
        const std::string key = FileKey(path);
        auto found = cache.images.find(key);
        if (found == cache.images.end()) {
            LoadedImage& loaded = cache.images[key];
            if (LoadTileImage(path, loaded.image, loaded.error))
                for (uint32_t c : loaded.image.pixels)
                    loaded.partial += (c >> 24) != 0 && (c >> 24) != 0xFF;
            found = cache.images.find(key);
        }
        if (!found->second.error.empty())
            throw Refusal{ who + ": the tile's image cannot be read: " + path + ": " + found->second.error };
        if (counted.insert({ &tileset, key }).second)
            partial[&tileset] += found->second.partial;
        return found->second.image;
    }

    // Where tile `id` lies in the one image of `tileset`, as Tiled 1.8 cuts
    // it: columns = (image width - margin + spacing) / (tile width + spacing),
    // the margin counted once, and rows the same.
    void Cut(const Placement& p, const RgbaImage& image, int64_t tw, int64_t th, int64_t& sx, int64_t& sy)
    {
        const TiledTileset& tileset = *p.tileset;
        if (tileset.margin < 0 || tileset.spacing < 0)
            throw Refusal{ "tileset " + Quoted(tileset.name) + " has a negative " +
                           (tileset.margin < 0 ? "margin " + std::to_string(tileset.margin)
                                               : "spacing " + std::to_string(tileset.spacing)) };
        // Every term is within 2^53 (the readers see to it), so no sum overflows.
        const int64_t stepX = tw + tileset.spacing, stepY = th + tileset.spacing;
        const int64_t columns = tw > 0 ? (int64_t(image.width) - tileset.margin + tileset.spacing) / stepX : 0;
        const int64_t rows = th > 0 ? (int64_t(image.height) - tileset.margin + tileset.spacing) / stepY : 0;
        if (columns <= 0 || rows <= 0 || p.tileId < 0 || p.tileId / columns >= rows)
            throw Refusal{ Who(p) + ": tile " + std::to_string(p.tileId) + " lies outside the image of tileset " +
                           Quoted(tileset.name) };
        sx = tileset.margin + p.tileId % columns * stepX;
        sy = tileset.margin + p.tileId / columns * stepY;
    }

    // The pixels of the frame a placement shows, width x height.
    std::vector<uint32_t> Frame(const Placement& p)
    {
        const TiledTileset& tileset = *p.tileset;
        int64_t tw = 0, th = 0;
        TileSize(tileset, p.tileId, tw, th);
        const RgbaImage* image = nullptr;
        int64_t sx = 0, sy = 0;
        if (!tileset.image.empty()) {
            image = &Image(tileset, JoinPath(tileset.folder, tileset.image), Who(p));
            Cut(p, *image, tw, th, sx, sy);
        } else {
            const TiledTile* tile = CollectionTile(tileset, p.tileId);
            if (!tile)
                throw Refusal{ Who(p) + ": tileset " + Quoted(tileset.name) + " has no tile " +
                               std::to_string(p.tileId) };
            image = &Image(tileset, JoinPath(tileset.folder, tile->image), Who(p));
            tw = image->width;
            th = image->height;
        }
        if (tw <= 0 || th <= 0 || sx < 0 || sy < 0 || sx + tw > image->width || sy + th > image->height)
            throw Refusal{ Who(p) + ": tile " + std::to_string(p.tileId) + " of tileset " + Quoted(tileset.name) +
                           " lies outside its image" };

        const bool keyed = tileset.trans.size() == 6;   // without `trans`, no colour is transparent
        const uint32_t key = keyed ? static_cast<uint32_t>(std::strtoul(tileset.trans.c_str(), nullptr, 16)) : 0;

        // The tile as stored, its alpha made all or nothing (a level's mask
        // is black or white).
        const int w = static_cast<int>(tw), h = static_cast<int>(th);
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t c = image->pixels[static_cast<size_t>(sy + y) * image->width + static_cast<size_t>(sx) + x];
                if ((c >> 24) < 128 || (keyed && (c & 0xFFFFFFu) == key))
                    c = 0;
                pixels[static_cast<size_t>(y) * w + x] = c;
            }
        return Drawn(std::move(pixels), w, h, p);
    }
};

// The level's folder and file name without extension: "maps/cave.lvl" ->
// "maps/", "cave".
void SplitLevelPath(const std::string& levelPath, std::string& folder, std::string& stem)
{
    folder = FolderOf(levelPath);
    stem = levelPath.substr(folder.size());
    const size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
}

// A header name is one word: blanks become underscores.
std::string OneWord(std::string name)
{
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f')
            c = '_';
    return name;
}

// The frames of one block size, in order of first use (indices into
// Walk::frames).
struct Size {
    int64_t width, height, blocks = 0;
    std::vector<uint32_t> frames;
};

// The walk's frames by size, sizes in order of first use, then sorted most
// used first.
std::vector<Size> SizesOf(const Walk& walk)
{
    if (!walk.undrawable.empty())
        throw Refusal{ walk.undrawable };
    std::vector<Size> sizes;
    std::vector<size_t> sizeOf(walk.frames.size());   // which entry of `sizes`
    for (uint32_t f = 0; f < walk.frames.size(); ++f) {
        const Placement& p = walk.frames[f];
        size_t s = 0;
        while (s < sizes.size() && !(sizes[s].width == p.width && sizes[s].height == p.height))
            ++s;
        if (s == sizes.size())
            sizes.push_back({ p.width, p.height, 0, {} });
        sizes[s].frames.push_back(f);
        sizeOf[f] = s;
    }
    for (const PlacedBlock& block : walk.blocks)
        sizes[sizeOf[block.frame]].blocks++;
    // The tile set offers the most-used size, which therefore goes first:
    // a tile set's frames count from 1.
    std::stable_sort(sizes.begin(), sizes.end(), [](const Size& a, const Size& b) { return a.blocks > b.blocks; });
    return sizes;
}

// Frame numbers of the walk's frames: each size's run starts past the end
// of those placed.  `end` and `height` become the strip's size.
std::vector<int16_t> NumberFrames(const std::vector<Size>& sizes, size_t frames, int64_t& end, int64_t& height)
{
    std::vector<int16_t> frameOf(frames);
    end = 0;
    height = 0;
    for (const Size& size : sizes) {
        const int64_t first = (end + size.width - 1) / size.width + 1;
        end = (first - 1 + static_cast<int64_t>(size.frames.size())) * size.width;
        height = std::max(height, size.height);
        if (end > 32767)
            throw Refusal{ "the tiles the map uses make a strip " + std::to_string(end) +
                           " pixels wide, wider than the 32,767 a level can address; use fewer distinct tiles" };
        for (size_t i = 0; i < size.frames.size(); ++i)
            frameOf[size.frames[i]] = static_cast<int16_t>(first + static_cast<int64_t>(i));
    }

    // The level's images are read as bitmaps, which hold at most 64 M pixels.
    if (end * height > 64ll * 1024 * 1024)
        throw Refusal{ "the tiles the map uses make a strip of " + std::to_string(end) + " x " +
                       std::to_string(height) + " pixels, more than the 64 M pixels an image of a level can hold" };
    return frameOf;
}

// Draws every frame once into the strip (black where nothing is drawn)
// and its mask (black where something is), `width` pixels wide.
void DrawStrip(const Walk& walk, const std::vector<int16_t>& frameOf, Baker& baker, int width,
               std::vector<uint32_t>& strip, std::vector<uint32_t>& mask)
{
    for (uint32_t f = 0; f < walk.frames.size(); ++f) {
        const Placement& p = walk.frames[f];
        const std::vector<uint32_t> pixels = baker.Frame(p);
        if (pixels.size() != static_cast<size_t>(p.width * p.height))
            throw Refusal{ Who(p) + ": the image of tile " + std::to_string(p.tileId) + " of tileset " +
                           Quoted(p.tileset->name) + " is not the size its tileset gives" };
        const int64_t left = (frameOf[f] - 1) * p.width;
        for (int64_t y = 0; y < p.height; ++y)
            for (int64_t x = 0; x < p.width; ++x) {
                const uint32_t c = pixels[static_cast<size_t>(y * p.width + x)];
                if (c == 0)
                    continue;
                const size_t at = static_cast<size_t>(y * width + left + x);
                strip[at] = c | 0xFF000000u;
                mask[at] = 0xFF000000u;
            }
    }
}

void BakeWith(const Walk& walk, const std::string& levelPath, Baker& baker, Output& out)
{
    const std::vector<Size> sizes = SizesOf(walk);
    int64_t end = 0, height = 0;
    std::vector<int16_t> frameOf = NumberFrames(sizes, walk.frames.size(), end, height);
    const int width = static_cast<int>(end), rows = static_cast<int>(height);
    std::vector<uint32_t> strip(static_cast<size_t>(width) * rows, 0xFF000000u);
    std::vector<uint32_t> mask(strip.size(), 0xFFFFFFFFu);
    DrawStrip(walk, frameOf, baker, width, strip, mask);

    std::string folder, stem;
    SplitLevelPath(levelPath, folder, stem);
    if (walk.blocks.empty())
        return;   // an empty level: the header of two empty names
    out.imageName = OneWord(stem) + "_tiles.bmp";
    out.maskName = OneWord(stem) + "_tiles_mask.bmp";
    if (out.maskName.size() > static_cast<size_t>(NameMaxLength))
        throw Refusal{ "the level's name is too long for the image names in its header (254 characters)" };
    if (width > 0) {
        out.files.push_back({ folder + out.imageName, EncodeBmp24(strip.data(), width, rows) });
        out.files.push_back({ folder + out.maskName, EncodeBmp24(mask.data(), width, rows) });
        // The palette: the frames of the first size, in a column beside the
        // canvas as the demo tile set has it.
        const Size& first = sizes.front();
        out.files.push_back({ folder + stem + ".til",
                              out.imageName + " " + out.maskName + " blocks " +
                                  std::to_string(first.frames.size() - 1) + " 624 " +
                                  std::to_string(first.height + 4) + " " + std::to_string(first.width) + " " +
                                  std::to_string(first.height) + " 1\r\n" });
    }
    out.frameNumbers = std::move(frameOf);
}

} // namespace

void tiled_import::Bake(const Walk& walk, const std::string& levelPath, TileImageCache& images, Output& out)
{
    Baker baker{ images, {}, {} };
    BakeWith(walk, levelPath, baker, out);
    for (const auto& tileset : baker.partial)
        if (tileset.second > 0)
            out.warnings.push_back("tileset " + Quoted(tileset.first->name) + ": " + std::to_string(tileset.second) +
                                   " pixels of partial alpha made opaque (alpha 128 and above) or "
                                   "transparent (a level's mask is black or white)");
}
