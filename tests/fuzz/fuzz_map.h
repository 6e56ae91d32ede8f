// fuzz_map.h -- what the map fuzz targets share: a scratch folder holding
// the small real pictures and the external tileset their seeds name, so
// that a map the fuzzer makes reaches the frame baker.
#pragma once

#include "files/tiled/TiledImport.h"
#include "files/tiled/TiledMap.h"
#include "platform/codecs/imagecodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// A picture of w x h whose pixels differ, with a transparent corner and a
// few of partial alpha, so that every path of the baker has work.
inline std::vector<uint32_t> FuzzPixels(int w, int h)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t alpha = x > w * 3 / 4 && y > h * 3 / 4 ? 0 : (x + y) % 7 == 0 ? 0x80 : 0xFF;
            pixels[static_cast<size_t>(y) * w + x] = alpha << 24 | uint32_t(x * 37 % 256) << 16 |
                                                     uint32_t(y * 53 % 256) << 8 | uint32_t((x ^ y) % 256);
        }
    return pixels;
}

inline void FuzzWrite(const std::string& path, const std::string& bytes)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

inline void FuzzPng(const std::string& path, int w, int h)
{
    std::string png, why;
    const std::vector<uint32_t> pixels = FuzzPixels(w, h);
    if (EncodePngPixels(pixels.data(), w, h, true, png, why))
        FuzzWrite(path, png);
}

// The folder of this process's maps, "/tmp/leveledit-fuzz-PID/", made with
// its pictures at the first call and removed when the process ends.  The
// names and sizes are those of the seeds (tests/fuzz/corpus/tmx, tiledjson).
inline const std::string& FuzzMapFolder()
{
    static const std::string folder = [] {
        const std::string path = "/tmp/leveledit-fuzz-" + std::to_string(::getpid()) + "/";
        ::mkdir(path.c_str(), 0700);
        FuzzPng(path + "ground.png", 71, 71);
        FuzzPng(path + "strip.png", 320, 32);
        FuzzPng(path + "blank.png", 1, 1);
        const std::vector<uint32_t> small = FuzzPixels(48, 16);
        FuzzWrite(path + "small.bmp", EncodeBmp24(small.data(), 48, 16));
        FuzzWrite(path + "small.tsx",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"small\" tilewidth=\"16\" tileheight=\"16\" "
                  "tilecount=\"3\" columns=\"3\" objectalignment=\"topleft\">\n"
                  " <image source=\"small.bmp\" trans=\"ff00ff\" width=\"48\" height=\"16\"/>\n"
                  "</tileset>\n");
        std::atexit([] {
            const std::string p = "/tmp/leveledit-fuzz-" + std::to_string(::getpid()) + "/";
            for (const char* name : { "ground.png", "strip.png", "blank.png", "small.bmp", "small.tsx" })
                ::unlink((p + name).c_str());
            ::rmdir(p.c_str());
        });
        return path;
    }();
    return folder;
}

// Reads `data` as a map of the folder (by `reader`) and imports it, baking
// its frames; nothing is written, since an import hands its files back.
template <class Reader>
void FuzzMap(const uint8_t* data, size_t size, const char* name, Reader reader)
{
    const std::string& folder = FuzzMapFolder();
    TiledMap map;
    std::string why;
    if (reader(reinterpret_cast<const char*>(data), size, folder + name, folder, map, why, nullptr))
        ImportReadMap(map, folder + "level.lvl", folder + "level.lvl");
}
